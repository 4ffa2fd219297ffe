// The temporaries that killed programs left: only those are removed.
#include "platform/LeftoverTemporaries.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosFiles.h"
#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/HostFilesFixture.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace {

class LeftoverTemporariesTest : public HostFilesTest
{};

} // namespace

TEST_F(LeftoverTemporariesTest, OnlyTemporariesLeftBehindAreRemoved)
{
    fs::create_directory(Root + "/Game/.tanglo-Dir001");
    fs::create_symlink(Root + "/Game/Door.Sys", Root + "/Game/.tanglo-Link01");
    const struct
    {
        std::string Name;
        bool Old;
        bool Removed;
    } Cases[] = {
        {".tanglo-Ab12Cd", true, true},     // written by a program killed an hour ago
        {".tanglo-Held01", true, false},    // locked: a program is writing it
        {".tanglo-Fresh1", false, false},   // just made, maybe not yet locked by its writer
        {".tanglo-notes.txt", true, false}, // not a name the system makes
        {".tanglo-ab", true, false},        // too short for one
        {"_TANGLO.LV1", true, false},       // a game file
        {".tanglo-Dir001", true, false},    // a directory
        {".tanglo-Link01", true, false},    // a link (to the drop file)
    };
    for (const auto& c : Cases) {
        if (!fs::exists(Root + "/Game/" + c.Name)) {
            Put("Game/" + c.Name, "half a file");
        }
        if (c.Old) {
            MakeOld("Game/" + c.Name);
        }
    }
    const LockedForWriting writer(Root + "/Game/.tanglo-Held01");
    RemoveLeftoverTemporaries("X:\\GAME");
    for (const auto& c : Cases) {
        EXPECT_EQ(fs::symlink_status(Root + "/Game/" + c.Name).type() == fs::file_type::not_found,
                  c.Removed)
            << c.Name;
    }
    EXPECT_EQ(Get("Game/Door.Sys"), "COM1:\r\n");
    // The clock was read from a temporary of its own, which is gone again.
    std::set<std::string> kept = {"Door.Sys"};
    for (const auto& c : Cases) {
        if (!c.Removed) {
            kept.insert(c.Name);
        }
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root + "/Game")) {
        names.insert(entry.path().filename());
    }
    EXPECT_EQ(names, kept);
    RemoveLeftoverTemporaries("X:\\NOWHERE");
}
