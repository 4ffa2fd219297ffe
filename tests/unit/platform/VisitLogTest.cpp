#include "platform/VisitLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VisitLogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/visitlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
        Log = Directory + "/TANGLO.LOG";
        setenv("TANGLO_LOG", Log.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("TANGLO_LOG");
        fs::remove_all(Directory);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string Directory;
    std::string Log;
};

} // namespace

TEST(VisitLogLine, DateTimeNodeProgramAndCleanedText)
{
    EXPECT_EQ(VisitLogLine("01-03-2027", 50709.6, 3, "TANGLO-M.OVL", "start ANN\x1b[2J\r\x9b"),
              "2027-01-03 14:05:09 node 3 TANGLO-M.OVL start ANN?[2J?\xc2\xa2\n");
    EXPECT_EQ(VisitLogLine("12-31-2026", 0, 0, "TANGLO", "stop"),
              "2026-12-31 00:00:00 node - TANGLO stop\n");
}

TEST(OldLogPath, TheLogsOldName)
{
    EXPECT_EQ(OldLogPath("TANGLO.LOG"), "TANGLO.OLD");
    EXPECT_EQ(OldLogPath("/var/log/nodes.log"), "/var/log/nodes.OLD");
    EXPECT_EQ(OldLogPath("/var/log/tanglo"), "/var/log/tanglo.OLD");
}

TEST_F(VisitLogTest, AppendsOneLinePerEventAndNoneWhenOff)
{
    LogEvent(1, "start JOHN");
    LogEvent(1, "end JOHN: quit");
    const std::string text = Read(Log);
    EXPECT_NE(text.find(" node 1 "), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    setenv("TANGLO_LOG", "none", 1);
    LogEvent(1, "not logged");
    EXPECT_EQ(Read(Log), text);
}

TEST_F(VisitLogTest, ALogThatCannotBeWrittenIsLeftAlone)
{
    for (const std::string& path :
         {std::string("/dev/full"), Directory, Directory + "/none/TANGLO.LOG"}) {
        setenv("TANGLO_LOG", path.c_str(), 1);
        errno = 0;
        LogEvent(1, "lost");
        EXPECT_EQ(errno, 0) << path;
    }
}

TEST_F(VisitLogTest, ALinkPlantedAtTheGameDirectorysLogLeadsNoLineOut)
{
    const std::string outside = Directory + "/outside.txt";
    std::ofstream(outside) << "kept\n";
    const std::string game = Directory + "/game";
    fs::create_directory(game);
    fs::create_symlink(outside, game + "/TANGLO.LOG");
    unsetenv("TANGLO_LOG");
    const fs::path before = fs::current_path();
    fs::current_path(game);
    LogEvent(1, "start EVE");
    fs::current_path(before);
    EXPECT_EQ(Read(outside), "kept\n");
}

// Four programs write at once past the size a few times over: every line stays whole, and what
// was renamed is only ever a full log (never the new one of another program).
TEST_F(VisitLogTest, NodesWritingAtOnceRollTheLogOverWithoutLosingALine)
{
    const int writers = 4;
    const int linesEach = 12000;
    for (int w = 0; w < writers; ++w) {
        if (fork() == 0) {
            for (int i = 0; i < linesEach; ++i) {
                LogEvent(w + 1, "event " + std::to_string(i) + " of a node busy at the same time");
            }
            _exit(0);
        }
    }
    for (int w = 0; w < writers; ++w) {
        int status = 0;
        wait(&status);
        ASSERT_EQ(status, 0);
    }
    // A whole line: its date and time, its node, its program and the whole text.
    const auto whole = [](const std::string& line) {
        const std::string tail = " of a node busy at the same time";
        return line.size() > 40 && line[4] == '-' && line[13] == ':' &&
               line.compare(19, 6, " node ") == 0 && line.find(" event ") != std::string::npos &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
               line.find(tail) == line.size() - tail.size();
    };
    for (const std::string& path : {Log, Directory + "/TANGLO.OLD"}) {
        std::istringstream lines(Read(path));
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            ASSERT_TRUE(whole(line)) << path << ": " << line;
        }
        EXPECT_GT(count, 0) << path;
    }
    EXPECT_GE(fs::file_size(Directory + "/TANGLO.OLD"),
              static_cast<std::uintmax_t>(LargestLogBytes));
    EXPECT_LT(fs::file_size(Log), static_cast<std::uintmax_t>(LargestLogBytes) + 4096);
}
