// Files created anew: line ends, no temporary left, a missing directory, the exclusive create,
// the rename in one step.
#include "platform/FileWrites.h"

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
#include "platform/HostFilesFixture.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace {

// Adds nothing to the shared fixture but a suite name of its own. Each test starts in a fresh Game
// directory that is both the current directory and X:\GAME, so a bare name and a drive path can
// mean the same file.
class FileWritesTest : public HostFilesTest
{};

} // namespace

TEST_F(FileWritesTest, TextFilesAreWrittenWithCrLfAndReadWithEitherLineEnd)
{
    // Written by its drive path and read back below by a bare lower-case name: both must lead to
    // the one host file.
    WriteTextFile("X:\\GAME\\_TANGLO.POS", {"0", "_TANGLO.C01"}, FileLife::OneVisit);
    EXPECT_EQ(Get("Game/_TANGLO.POS"), "0\r\n_TANGLO.C01\r\n");
    EXPECT_EQ(ReadTextLines("_tanglo.pos"), (Lines{"0", "_TANGLO.C01"}));
    // Bare LF ends a line too, and the last line counts although nothing ends it.
    Put("Game/UNIX.SYS", "COM1:\n38400\nlast");
    EXPECT_EQ(ReadTextLines("UNIX.SYS"), (Lines{"COM1:", "38400", "last"}));
    Put("Game/CP437.TXT", "\xc9\xcd\xbb\r\n");
    EXPECT_EQ(ReadFileBytes("CP437.TXT"), "\xc9\xcd\xbb\r\n");
}

TEST_F(FileWritesTest, ReplacingAFileLeavesNoTemporaryFile)
{
    for (const FileLife life : {FileLife::GameData, FileLife::OneVisit}) {
        // Longer than the new text, so that a write over the old bytes without cutting the file
        // would leave a tail behind.
        Put("Game/_TANGLO.DAT", "old contents that are longer\r\n");
        WriteTextFile("_TANGLO.DAT", {"01-15-1995"}, life);
        EXPECT_EQ(Get("Game/_TANGLO.DAT"), "01-15-1995\r\n");
        // The length is given because the bytes start with a NUL, at which a plain C string would
        // end.
        WriteFileBytes("_TANGLO.LV1", std::string("\0\1\2", 3), life);
        EXPECT_EQ(FileLength("_TANGLO.LV1"), 3);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(FileWritesTest, WritingIntoAMissingDirectoryIsPathNotFound)
{
    try {
        WriteTextFile("X:\\NOWHERE\\FILE.TXT", {"x"}, FileLife::GameData);
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 76);
    }
}

TEST_F(FileWritesTest, ExclusiveCreateTakesAFreeNameOnly)
{
    EXPECT_TRUE(CreateTextFileExclusive("_TANGLO.XYZ", {"JOHN DOE", " 3 "}, FileLife::OneVisit));
    // A name that differs only in case is taken already; the contents checked next show that the
    // refused call wrote nothing.
    EXPECT_FALSE(CreateTextFileExclusive("_tanglo.xyz", {"JANE ROE"}, FileLife::OneVisit));
    EXPECT_EQ(Get("Game/_TANGLO.XYZ"), "JOHN DOE\r\n 3 \r\n");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(FileWritesTest, RenameReplacesTheFileOfTheNewNameInOneStep)
{
    Put("Game/_TANGLO.TMP", "visit");
    // The host file has the lower-case spelling, and the rename asks for the upper-case one: it
    // must replace this file, not make a second beside it.
    Put("Game/_tanglo.pos", "stale");
    EXPECT_TRUE(RenameFile("_tanglo.tmp", "_TANGLO.POS", FileLife::OneVisit));
    EXPECT_EQ(Get("Game/_tanglo.pos"), "visit");
    EXPECT_FALSE(FileExists("_TANGLO.TMP"));
    // The source is gone by now, which gives false and not an error, and leaves the target as it
    // was.
    EXPECT_FALSE(RenameFile("_TANGLO.TMP", "_TANGLO.POS", FileLife::GameData));
    EXPECT_EQ(Get("Game/_tanglo.pos"), "visit");
    const auto moveAway = [](const std::string& path) {
        RenameFile("DOOR.SYS", path, FileLife::GameData);
    };
    // A missing target directory is an error, unlike a missing source, and the source keeps its
    // name.
    EXPECT_EQ(ErrorNumberOf(moveAway, "X:\\NOWHERE\\DOOR.SYS"), 76);
    EXPECT_TRUE(FileExists("DOOR.SYS"));
}
