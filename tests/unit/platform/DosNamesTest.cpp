// DOS names on the host: drives and components matched without regard to case, and files
// that other nodes change after a look found as they are on the disk.
#include "platform/DosNames.h"

#include <chrono>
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
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/HostFilesFixture.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace {

class DosNamesTest : public HostFilesTest
{};

// What this program makes where it found no file is known at once, in every case of its name,
// and the names still missing are still missing.
TEST_F(DosNamesTest, FilesThatThisProgramMakesAreFoundInAnyCase)
{
    EXPECT_FALSE(FileExists("_TANGLO.XYZ"));
    EXPECT_TRUE(CreateTextFileExclusive("_TANGLO.XYZ", {"JOHN DOE", "1"}, FileLife::OneVisit));
    EXPECT_TRUE(FileExists("_tanglo.xyz"));
    EXPECT_FALSE(FileExists("_TANGLO.NV1"));
    WriteTextFile("_TANGLO.NV1", {"a level"}, FileLife::OneVisit);
    EXPECT_EQ(ReadTextLines("_tanglo.nv1"), Lines{"a level"});
    EXPECT_FALSE(FileExists("_TANGLO.NV2"));
    Put("Game/_tanglo.nv2", "another program's");
    fs::last_write_time(Root + "/Game", fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(ReadFileBytes("_TANGLO.NV2"), "another program's");
}

} // namespace

TEST_F(DosNamesTest, DrivesAndComponentsMapOntoHostPaths)
{
    fs::create_directory(Root + "/data");
    fs::create_directory(Root + "/DATA");
    fs::create_directory(Root + "/dAta");
    const struct
    {
        std::string DosPath;
        std::string Host;
    } Cases[] = {
        {"X:\\GAME\\DOOR.SYS", Root + "/Game/Door.Sys"},
        {"x:/game/door.sys", Root + "/Game/Door.Sys"},
        {"X:\\GAME\\NEW\\_TANGLO.PAT", Root + "/Game/NEW/_TANGLO.PAT"},
        {"X:\\DATA", Root + "/DATA"},
        {"X:\\data", Root + "/data"},
        {"X:\\Data", Root + "/DATA"}, // of several alike, the first in byte order
        {"DOOR.SYS", Root + "/Game/Door.Sys"},
        {"_TANGLO.XYZ", Root + "/Game/_TANGLO.XYZ"},
        {"..\\GAME\\.\\door.sys", Root + "/Game/Door.Sys"},
        {Root + "/GAME/DOOR.SYS", Root + "/Game/Door.Sys"},
        {"Q:\\TMP", "/tmp"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.DosPath);
        EXPECT_EQ(HostPath(c.DosPath), c.Host);
    }
}

TEST_F(DosNamesTest, FilesThatOtherNodesChangeAfterALookAreFoundAsTheyAre)
{
    EXPECT_FALSE(FileExists("_TANGLO.XYZ"));
    EXPECT_FALSE(FileExists("_tanglo.xyz"));
    Put("Game/_TANGLO.XYZ", "JANE ROE\r\n 2 \r\n"); // another node takes the lock
    EXPECT_TRUE(FileExists("_TANGLO.XYZ"));
    EXPECT_EQ(ReadTextLines("_tanglo.xyz"), (Lines{"JANE ROE", " 2 "}));
    fs::remove(Root + "/Game/_TANGLO.XYZ"); // and gives it back
    EXPECT_FALSE(FileExists("_TANGLO.XYZ"));

    Put("Game/Notes.Txt", "first");
    EXPECT_EQ(ReadFileBytes("NOTES.TXT"), "first");
    fs::remove(Root + "/Game/Notes.Txt"); // another program writes it anew in capitals
    Put("Game/NOTES.TXT", "second");
    EXPECT_EQ(ReadFileBytes("notes.txt"), "second");
    fs::remove(Root + "/Game/NOTES.TXT");
    Put("Game/notes.txt", "third");
    EXPECT_EQ(ReadFileBytes("Notes.TXT"), "third");
    fs::remove(Root + "/Game/notes.txt");
    EXPECT_FALSE(FileExists("NOTES.TXT"));
    WriteTextFile("notes.TXT", {"fourth"}, FileLife::OneVisit);
    EXPECT_EQ(ReadTextLines("NOTES.txt"), Lines{"fourth"});
    EXPECT_EQ(Get("Game/notes.TXT"), "fourth\r\n");

    // The reading of the leftover temporaries serves as the listing that the names are matched
    // against: a file of another case is found in it.
    Put("Game/_tanglo.npl", "a new game's player file");
    RemoveLeftoverTemporaries(".");
    EXPECT_TRUE(FileExists("_TANGLO.NPL"));
    EXPECT_EQ(ReadFileBytes("_TANGLO.NPL"), "a new game's player file");
    EXPECT_FALSE(FileExists("_TANGLO.NV1"));
}
