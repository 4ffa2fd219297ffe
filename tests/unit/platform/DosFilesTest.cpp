// Files named by DOS paths on the host: records, byte access, file starts, names that are no
// plain file, links and fifos refused, run-time error numbers, times past 2038.
#include "platform/DosFiles.h"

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

#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/HostFilesFixture.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace {

class DosFilesTest : public HostFilesTest
{};

} // namespace

TEST_F(DosFilesTest, RecordsAreReadAndWrittenInPlace)
{
    // Records count from 1, so record 3 of length 4 starts at byte (3 - 1) * 4 = 8. The file did
    // not exist, so the eight bytes before it read as zeros.
    WriteRecord("_TANGLO.PLA", 4, 3, "CCCC");
    EXPECT_EQ(Get("Game/_TANGLO.PLA"), std::string(8, '\0') + "CCCC");
    WriteRecord("_TANGLO.PLA", 4, 1, "AB");
    // The length is given because the string would otherwise end at the first zero byte of the
    // literal.
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 1), std::string("AB\0\0", 4));
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 3), "CCCC");
    // Record 9 would start at byte 32, past the end at 12. Reading it gives zeros and leaves the
    // length at 12.
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 9), std::string(4, '\0'));
    EXPECT_EQ(FileLength("_TANGLO.PLA"), 12);
    EXPECT_EQ(ReadRecord("NEW.PLA", 4, 1), std::string(4, '\0'));
    EXPECT_TRUE(FileExists("NEW.PLA"));
    try {
        // Record 0 would lie before the start of the file, so it is an error rather than a record
        // of zeros.
        ReadRecord("_TANGLO.PLA", 4, 0);
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 63);
    }
}

TEST_F(DosFilesTest, ByteAccessCreatesAMissingFile)
{
    EXPECT_EQ(OpenForByteAccess("_TANGLO.VER"), 0);
    EXPECT_TRUE(FileExists("_TANGLO.VER"));
    // The result is the file's length: the five characters of COM1: plus CR and LF.
    EXPECT_EQ(OpenForByteAccess("door.sys"), 7);
    // The same opening, with the file's first bytes.
    EXPECT_EQ(ReadFileForRecords("_TANGLO.C01", 392), "");
    EXPECT_TRUE(FileExists("_TANGLO.C01"));
    EXPECT_EQ(ReadFileForRecords("door.sys", 4), "COM1");
    // The size is an upper bound. Unlike ReadRecord, a file shorter than that comes back as it is,
    // without zeros added.
    EXPECT_EQ(ReadFileForRecords("door.sys", 392), "COM1:\r\n");
}

TEST_F(DosFilesTest, FileStartIsReadWithoutCreatingAMissingFile)
{
    Put("Game/_TANGLO.XYZ", "ANN SMITH\r\n1\r\n");
    EXPECT_EQ(ReadFileStart("_tanglo.xyz", 4096), "ANN SMITH\r\n1\r\n");
    EXPECT_EQ(ReadFileStart("_TANGLO.XYZ", 3), "ANN");
    // A missing file gives no value at all, which a caller can tell from an empty file.
    EXPECT_EQ(ReadFileStart("_TANGLO.Y01", 4096), std::nullopt);
    EXPECT_FALSE(FileExists("_TANGLO.Y01"));
    const auto read = [](const std::string& path) { ReadFileStart(path, 4096); };
    // Only the missing file itself is an ordinary answer; a missing directory on the way still
    // raises path not found.
    EXPECT_EQ(ErrorNumberOf(read, "X:\\NODIR\\_TANGLO.XYZ"), 76);
}

TEST_F(DosFilesTest, FileHoldsTheBytesOnlyWhenItsWholeContentIsThem)
{
    Put("Game/_TANGLO.VER", "v8.20\r\n");
    Put("Outside.txt", "v8.20\r\n");
    // The link's target holds exactly the bytes asked for, so a false answer below can only come
    // from refusing the link.
    fs::create_symlink(Root + "/Outside.txt", Root + "/Game/Linked.ver");
    fs::create_directory(Root + "/Game/Dir.ver");
    EXPECT_TRUE(FileHoldsBytes("_tanglo.ver", "v8.20\r\n"));
    // In turn a prefix of the content, the content with more after it, other bytes of the same
    // length, and nothing.
    for (const char* bytes : {"v8.20", "v8.20\r\n\r\n", "v8.10\r\n", ""}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(FileHoldsBytes("_TANGLO.VER", bytes));
    }
    // Here even the missing directory is a plain false, where ReadFileStart raises error 76.
    for (const char* name : {"_TANGLO.Y01", "Linked.ver", "Dir.ver", "X:\\NODIR\\_TANGLO.VER"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileHoldsBytes(name, "v8.20\r\n"));
    }
    EXPECT_FALSE(FileExists("_TANGLO.Y01"));
    // Root reads files whatever their permission bits, so the check means something only for other
    // users.
    if (geteuid() != 0) {
        fs::permissions(Root + "/Game/_TANGLO.VER", fs::perms::none);
        EXPECT_FALSE(FileHoldsBytes("_TANGLO.VER", "v8.20\r\n"));
    }
}

TEST_F(DosFilesTest, NamesThatAreNoPlainFileAreNeitherFollowedNorKept)
{
    Put("Outside.txt", "ANN SMITH\r\n1\r\n");
    const struct
    {
        const char* Name;
        void (*Make)(const std::string& path, const std::string& root);
    } Cases[] = {
        {"link to a file outside",
         [](const std::string& path, const std::string& root) {
             fs::create_symlink(root + "/Outside.txt", path);
         }},
        {"dangling link",
         [](const std::string& path, const std::string& root) {
             fs::create_symlink(root + "/Nowhere", path);
         }},
        {"directory",
         [](const std::string& path, const std::string&) { fs::create_directory(path); }},
        {"fifo", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0666); }},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Root + "/Game/_TANGLO.XYZ";
        // Every case uses the same path, so the removal below must succeed before the next case
        // can be made.
        c.Make(path, Root);
        EXPECT_EQ(ReadFileStart("_TANGLO.XYZ", 4096), std::nullopt);
        // The dangling link matters here: a test that follows links would find nothing there, and
        // creating through it would make the file outside.
        EXPECT_FALSE(CreateTextFileExclusive("_TANGLO.XYZ", {"JOHN DOE", "2"}, FileLife::OneVisit));
        EXPECT_TRUE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
        // The status of the name itself is asked for, since a dangling link would count as missing
        // if it were followed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_FALSE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
        EXPECT_EQ(Get("Outside.txt"), "ANN SMITH\r\n1\r\n");
    }
    Put("Game/_TANGLO.XYZ", "ANN SMITH\r\n1\r\n");
    EXPECT_FALSE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
    EXPECT_EQ(Get("Game/_TANGLO.XYZ"), "ANN SMITH\r\n1\r\n");
    fs::remove(Root + "/Game/_TANGLO.XYZ");
    // A directory with something in it cannot simply be removed, so the call must raise an error
    // rather than report success or delete the contents.
    fs::create_directories(Root + "/Game/_TANGLO.XYZ/HELD");
    const auto remove = [](const std::string& path) { RemoveIfNotPlainFile(path); };
    EXPECT_EQ(ErrorNumberOf(remove, "_TANGLO.XYZ"), 75);
}

TEST_F(DosFilesTest, RecordsAreNeverOpenedThroughALink)
{
    // Two records of 29 bytes, so an access that did go through the link would find a complete
    // record 1 to read or overwrite.
    Put("Outside.dat", std::string(58, 'x'));
    Put("Shared.dat", std::string(58, 'y'));
    fs::create_symlink(Root + "/Outside.dat", Root + "/Game/_TANGLO.PLA");
    fs::create_symlink(Root + "/Created.dat", Root + "/Game/_TANGLO.C01");
    // A hard link is a regular file under a second name, so refusing symbolic links alone would
    // not catch it.
    fs::create_hard_link(Root + "/Shared.dat", Root + "/Game/_TANGLO.C02");
    const auto write = [](const std::string& path) {
        WriteRecord(path, 29, 1, std::string(29, 'A'));
    };
    const auto read = [](const std::string& path) { ReadRecord(path, 29, 1); };
    const auto open = [](const std::string& path) { OpenForByteAccess(path); };
    const auto readStart = [](const std::string& path) { ReadFileForRecords(path, 392); };
    for (const char* name : {"_TANGLO.PLA", "_TANGLO.C01", "_TANGLO.C02"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorNumberOf(write, name), 75);
        EXPECT_EQ(ErrorNumberOf(read, name), 75);
        EXPECT_EQ(ErrorNumberOf(open, name), 75);
        EXPECT_EQ(ErrorNumberOf(readStart, name), 75);
    }
    EXPECT_EQ(Get("Outside.dat"), std::string(58, 'x'));
    EXPECT_EQ(Get("Shared.dat"), std::string(58, 'y'));
    // Opening for records creates missing files, but must not do so at the far end of a dangling
    // link.
    EXPECT_FALSE(fs::exists(Root + "/Created.dat"));
}

TEST_F(DosFilesTest, FilesThatAreNoPlainFileAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo((Root + "/Game/TANGLO.HLP").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo((Root + "/Game/_TANGLO.PLA").c_str(), 0666), 0);
    const auto lines = [](const std::string& path) { ReadTextLines(path); };
    const auto bytes = [](const std::string& path) { ReadFileBytes(path); };
    const auto write = [](const std::string& path) {
        WriteRecord(path, 29, 1, std::string(29, 'A'));
    };
    const auto read = [](const std::string& path) { ReadRecord(path, 29, 1); };
    const auto open = [](const std::string& path) { OpenForByteAccess(path); };
    // Opening a fifo can block until its other end is opened, and /dev/zero never ends. The
    // alarm's signal ends the process after 20 seconds, so a wait shows as a failure instead of a
    // hang.
    alarm(20);
    EXPECT_EQ(ErrorNumberOf(lines, "TANGLO.HLP"), 75);
    EXPECT_EQ(ErrorNumberOf(lines, "/dev/zero"), 75);
    EXPECT_EQ(ErrorNumberOf(bytes, "/dev/zero"), 75);
    EXPECT_EQ(ErrorNumberOf(read, "_TANGLO.PLA"), 75);
    EXPECT_EQ(ErrorNumberOf(open, "_TANGLO.PLA"), 75);
    EXPECT_EQ(ErrorNumberOf(write, "_TANGLO.PLA"), 75);
    alarm(0);
    // A plain file is read up to the bound asked for, as if it ended there.
    Put("Game/BIG.TXT", "LINE ONE\r\n" + std::string(100, 'x'));
    // Fourteen bytes are the 8 of LINE ONE, its CR and LF, and 4 of the x's, which form a last
    // line without an ending.
    EXPECT_EQ(ReadTextLines("BIG.TXT", 14), (std::vector<std::string>{"LINE ONE", "xxxx"}));
    EXPECT_EQ(ReadFileBytes("BIG.TXT", 3), "LIN");
}

TEST_F(DosFilesTest, FailuresCarryTheirRunTimeNumbers)
{
    const auto read = [](const std::string& path) { ReadFileBytes(path); };
    const auto length = [](const std::string& path) { FileLength(path); };
    const auto remove = [](const std::string& path) { DeleteFile(path); };
    EXPECT_EQ(ErrorNumberOf(read, "MISSING.TXT"), 53);
    EXPECT_EQ(ErrorNumberOf(read, "X:\\NODIR\\MISSING.TXT"), 76);
    EXPECT_EQ(ErrorNumberOf(length, "MISSING.TXT"), 53);
    EXPECT_EQ(ErrorNumberOf(remove, "MISSING.TXT"), 53);
    // A directory is there but cannot be read as a file, hence 75 and not 53, although FileExists
    // below says no to it.
    EXPECT_EQ(ErrorNumberOf(read, "X:\\GAME"), 75);
    EXPECT_FALSE(FileExists("MISSING.TXT"));
    EXPECT_FALSE(FileExists("X:\\GAME"));
    DeleteFile("door.sys");
    EXPECT_FALSE(FileExists("DOOR.SYS"));
    if (geteuid() != 0) {
        Put("Game/LOCKED.TXT", "x");
        fs::permissions(Root + "/Game/LOCKED.TXT", fs::perms::none);
        EXPECT_EQ(ErrorNumberOf(read, "LOCKED.TXT"), 70);
    }
}

TEST_F(DosFilesTest, FilesLastWrittenAfterJanuary2038AreFoundAndRead)
{
    Put("Game/_TANGLO.DAT", "06-15-2040\r\n");
    Put("Game/.tanglo-Ab12Cd", "half a file");
    // Set by touch, so that the time is right whatever this build's time_t.
    const std::string touch = "touch -d @2223374400 " + Root + "/Game/_TANGLO.DAT " + Root +
                              "/Game/.tanglo-Ab12Cd"; // 2040-06-15 12:00 UTC
    ASSERT_EQ(std::system(touch.c_str()), 0);
    // The time set is above 2147483647, the largest a signed 32-bit time holds. A status call
    // limited to that would fail, and the file would seem missing or unreadable.
    EXPECT_TRUE(FileExists("_TANGLO.DAT"));
    EXPECT_EQ(FileLength("_TANGLO.DAT"), 12);
    EXPECT_EQ(OpenForByteAccess("_TANGLO.DAT"), 12);
    EXPECT_EQ(ReadTextLines("_TANGLO.DAT"), Lines{"06-15-2040"});
    // Written "later" than the file system's clock of today: not one left behind a while ago.
    RemoveLeftoverTemporaries("X:\\GAME");
    // The age of this file comes out negative; treated as an unsigned number it would look very
    // old and the file would be removed.
    EXPECT_TRUE(fs::exists(Root + "/Game/.tanglo-Ab12Cd"));
}
