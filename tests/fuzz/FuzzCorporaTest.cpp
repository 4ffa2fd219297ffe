// Every seed of the fuzz targets' corpora and every input a fuzzer found a fault with, fed
// through its target's body, in every build of the unit tests: a fault fixed stays fixed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

// A target shows as its name in the test's messages.
void PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.Name;
}

namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);
std::string FileBytes(const std::filesystem::path& path);

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class FuzzCorporaTest : public ::testing::TestWithParam<FuzzTarget>
{};

TEST_P(FuzzCorporaTest, EverySeedAndFoundInputRunsClean)
{
    const FuzzTarget& target = GetParam();
    const std::filesystem::path root = TANGLO_FUZZ_DIR;
    const std::vector<std::filesystem::path> seeds = FilesIn(root / "corpus" / target.Name);
    EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << target.Name;
    std::vector<std::filesystem::path> inputs = seeds;
    for (const std::filesystem::path& found : FilesIn(root / "crashes" / target.Name)) {
        inputs.push_back(found);
    }
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.string());
        try {
            target.Run(FileBytes(input));
        } catch (const FuzzFinding& finding) {
            ADD_FAILURE() << finding.What;
        }
    }
}

// A target's corpus names it, so that a target left out of FuzzTargets is noticed.
TEST(FuzzCorpora, EveryCorpusBelongsToATarget)
{
    const std::filesystem::path corpora = std::filesystem::path(TANGLO_FUZZ_DIR) / "corpus";
    for (const auto& entry : std::filesystem::directory_iterator(corpora)) {
        const std::string name = entry.path().filename().string();
        const bool known =
            std::any_of(std::begin(FuzzTargets), std::end(FuzzTargets),
                        [&](const FuzzTarget& target) { return target.Name == name; });
        EXPECT_TRUE(known) << "corpus " << name << " has no target in FuzzTargets";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorporaTest, ::testing::ValuesIn(FuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
