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
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

class DosFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tanglo-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        setenv("TANGLO_DRIVE_X", Root.c_str(), 1);
        fs::create_directory(Root + "/Game");
        Put("Game/Door.Sys", "COM1:\r\n");
        Previous = fs::current_path();
        fs::current_path(Root + "/Game");
    }

    void TearDown() override
    {
        fs::current_path(Previous);
        unsetenv("TANGLO_DRIVE_X");
        fs::remove_all(Root);
    }

    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Root + "/" + name, std::ios::binary) << bytes;
    }

    std::string Get(const std::string& name) const
    {
        std::ifstream in(Root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Names in the game directory that are not the files a test made.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Root + "/Game")) {
            const std::string name = entry.path().filename();
            if (name.find("tanglo") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    int ErrorNumberOf(void (*operation)(const std::string&), const std::string& path) const
    {
        try {
            operation(path);
        } catch (const RunTimeError& error) {
            return error.Number;
        }
        return 0;
    }

    // Sets the file's last write an hour back, as that of a program killed a while ago.
    void MakeOld(const std::string& name) const
    {
        struct timespec times[2] = {};
        times[0].tv_sec = times[1].tv_sec = time(nullptr) - 3600;
        ASSERT_EQ(utimensat(AT_FDCWD, (Root + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    std::string Root;
    fs::path Previous;
};

// A descriptor of the file with the lock that a program writing it holds.
struct LockedForWriting
{
    int Fd = -1;
    explicit LockedForWriting(const std::string& path) : Fd(open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock whole
        {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        EXPECT_EQ(fcntl(Fd, F_OFD_SETLK, &whole), 0);
    }
    LockedForWriting(const LockedForWriting&) = delete;
    LockedForWriting& operator=(const LockedForWriting&) = delete;
    ~LockedForWriting()
    {
        close(Fd);
    }
};

} // namespace

TEST_F(DosFilesTest, DrivesAndComponentsMapOntoHostPaths)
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

TEST_F(DosFilesTest, TextFilesAreWrittenWithCrLfAndReadWithEitherLineEnd)
{
    WriteTextFile("X:\\GAME\\_TANGLO.POS", {"0", "_TANGLO.C01"}, FileLife::OneVisit);
    EXPECT_EQ(Get("Game/_TANGLO.POS"), "0\r\n_TANGLO.C01\r\n");
    EXPECT_EQ(ReadTextLines("_tanglo.pos"), (Lines{"0", "_TANGLO.C01"}));
    Put("Game/UNIX.SYS", "COM1:\n38400\nlast");
    EXPECT_EQ(ReadTextLines("UNIX.SYS"), (Lines{"COM1:", "38400", "last"}));
    Put("Game/CP437.TXT", "\xc9\xcd\xbb\r\n");
    EXPECT_EQ(ReadFileBytes("CP437.TXT"), "\xc9\xcd\xbb\r\n");
}

TEST_F(DosFilesTest, ReplacingAFileLeavesNoTemporaryFile)
{
    for (const FileLife life : {FileLife::GameData, FileLife::OneVisit}) {
        Put("Game/_TANGLO.DAT", "old contents that are longer\r\n");
        WriteTextFile("_TANGLO.DAT", {"01-15-1995"}, life);
        EXPECT_EQ(Get("Game/_TANGLO.DAT"), "01-15-1995\r\n");
        WriteFileBytes("_TANGLO.LV1", std::string("\0\1\2", 3), life);
        EXPECT_EQ(FileLength("_TANGLO.LV1"), 3);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(DosFilesTest, WritingIntoAMissingDirectoryIsPathNotFound)
{
    try {
        WriteTextFile("X:\\NOWHERE\\FILE.TXT", {"x"}, FileLife::GameData);
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 76);
    }
}

TEST_F(DosFilesTest, ExclusiveCreateTakesAFreeNameOnly)
{
    EXPECT_TRUE(CreateTextFileExclusive("_TANGLO.XYZ", {"JOHN DOE", " 3 "}, FileLife::OneVisit));
    EXPECT_FALSE(CreateTextFileExclusive("_tanglo.xyz", {"JANE ROE"}, FileLife::OneVisit));
    EXPECT_EQ(Get("Game/_TANGLO.XYZ"), "JOHN DOE\r\n 3 \r\n");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(DosFilesTest, RenameReplacesTheFileOfTheNewNameInOneStep)
{
    Put("Game/_TANGLO.TMP", "visit");
    Put("Game/_tanglo.pos", "stale");
    EXPECT_TRUE(RenameFile("_tanglo.tmp", "_TANGLO.POS", FileLife::OneVisit));
    EXPECT_EQ(Get("Game/_tanglo.pos"), "visit");
    EXPECT_FALSE(FileExists("_TANGLO.TMP"));
    EXPECT_FALSE(RenameFile("_TANGLO.TMP", "_TANGLO.POS", FileLife::GameData));
    EXPECT_EQ(Get("Game/_tanglo.pos"), "visit");
    const auto moveAway = [](const std::string& path) {
        RenameFile("DOOR.SYS", path, FileLife::GameData);
    };
    EXPECT_EQ(ErrorNumberOf(moveAway, "X:\\NOWHERE\\DOOR.SYS"), 76);
    EXPECT_TRUE(FileExists("DOOR.SYS"));
}

TEST_F(DosFilesTest, RecordsAreReadAndWrittenInPlace)
{
    WriteRecord("_TANGLO.PLA", 4, 3, "CCCC");
    EXPECT_EQ(Get("Game/_TANGLO.PLA"), std::string(8, '\0') + "CCCC");
    WriteRecord("_TANGLO.PLA", 4, 1, "AB");
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 1), std::string("AB\0\0", 4));
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 3), "CCCC");
    EXPECT_EQ(ReadRecord("_TANGLO.PLA", 4, 9), std::string(4, '\0'));
    EXPECT_EQ(FileLength("_TANGLO.PLA"), 12);
    EXPECT_EQ(ReadRecord("NEW.PLA", 4, 1), std::string(4, '\0'));
    EXPECT_TRUE(FileExists("NEW.PLA"));
    try {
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
    EXPECT_EQ(OpenForByteAccess("door.sys"), 7);
    // The same opening, with the file's first bytes.
    EXPECT_EQ(ReadFileForRecords("_TANGLO.C01", 392), "");
    EXPECT_TRUE(FileExists("_TANGLO.C01"));
    EXPECT_EQ(ReadFileForRecords("door.sys", 4), "COM1");
    EXPECT_EQ(ReadFileForRecords("door.sys", 392), "COM1:\r\n");
}

TEST_F(DosFilesTest, FileStartIsReadWithoutCreatingAMissingFile)
{
    Put("Game/_TANGLO.XYZ", "ANN SMITH\r\n1\r\n");
    EXPECT_EQ(ReadFileStart("_tanglo.xyz", 4096), "ANN SMITH\r\n1\r\n");
    EXPECT_EQ(ReadFileStart("_TANGLO.XYZ", 3), "ANN");
    EXPECT_EQ(ReadFileStart("_TANGLO.Y01", 4096), std::nullopt);
    EXPECT_FALSE(FileExists("_TANGLO.Y01"));
    const auto read = [](const std::string& path) { ReadFileStart(path, 4096); };
    EXPECT_EQ(ErrorNumberOf(read, "X:\\NODIR\\_TANGLO.XYZ"), 76);
}

// Only a plain file with exactly the bytes holds them; whatever cannot be read does not.
TEST_F(DosFilesTest, FileHoldsTheBytesOnlyWhenItsWholeContentIsThem)
{
    Put("Game/_TANGLO.VER", "v8.20\r\n");
    Put("Outside.txt", "v8.20\r\n");
    fs::create_symlink(Root + "/Outside.txt", Root + "/Game/Linked.ver");
    fs::create_directory(Root + "/Game/Dir.ver");
    EXPECT_TRUE(FileHoldsBytes("_tanglo.ver", "v8.20\r\n"));
    for (const char* bytes : {"v8.20", "v8.20\r\n\r\n", "v8.10\r\n", ""}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(FileHoldsBytes("_TANGLO.VER", bytes));
    }
    for (const char* name : {"_TANGLO.Y01", "Linked.ver", "Dir.ver", "X:\\NODIR\\_TANGLO.VER"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileHoldsBytes(name, "v8.20\r\n"));
    }
    EXPECT_FALSE(FileExists("_TANGLO.Y01"));
    if (geteuid() != 0) {
        fs::permissions(Root + "/Game/_TANGLO.VER", fs::perms::none);
        EXPECT_FALSE(FileHoldsBytes("_TANGLO.VER", "v8.20\r\n"));
    }
}

// What has the lock's name without being a plain file is read as no file (never followed,
// entered or waited for) and is removed as what it is.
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
        c.Make(path, Root);
        EXPECT_EQ(ReadFileStart("_TANGLO.XYZ", 4096), std::nullopt);
        EXPECT_FALSE(CreateTextFileExclusive("_TANGLO.XYZ", {"JOHN DOE", "2"}, FileLife::OneVisit));
        EXPECT_TRUE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_FALSE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
        EXPECT_EQ(Get("Outside.txt"), "ANN SMITH\r\n1\r\n");
    }
    Put("Game/_TANGLO.XYZ", "ANN SMITH\r\n1\r\n");
    EXPECT_FALSE(RemoveIfNotPlainFile("_TANGLO.XYZ"));
    EXPECT_EQ(Get("Game/_TANGLO.XYZ"), "ANN SMITH\r\n1\r\n");
    fs::remove(Root + "/Game/_TANGLO.XYZ");
    fs::create_directories(Root + "/Game/_TANGLO.XYZ/HELD");
    const auto remove = [](const std::string& path) { RemoveIfNotPlainFile(path); };
    EXPECT_EQ(ErrorNumberOf(remove, "_TANGLO.XYZ"), 75);
}

// A record file reached through a link (symbolic or hard) is the access error, read or written:
// the file the link leads to stays as it was, and a link that leads nowhere creates nothing.
TEST_F(DosFilesTest, RecordsAreNeverOpenedThroughALink)
{
    Put("Outside.dat", std::string(58, 'x'));
    Put("Shared.dat", std::string(58, 'y'));
    fs::create_symlink(Root + "/Outside.dat", Root + "/Game/_TANGLO.PLA");
    fs::create_symlink(Root + "/Created.dat", Root + "/Game/_TANGLO.C01");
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
    EXPECT_FALSE(fs::exists(Root + "/Created.dat"));
}

// A fifo or a device at a file's name is the access error at once, whatever reads it: no open
// waits for a fifo's other end, and no read goes on without end. (A wait would end the test
// program by its alarm.)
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
    EXPECT_EQ(ReadTextLines("BIG.TXT", 14), (std::vector<std::string>{"LINE ONE", "xxxx"}));
    EXPECT_EQ(ReadFileBytes("BIG.TXT", 3), "LIN");
}

// While another program has the turn, the step waits for it in the program's own wait: it runs
// once the other program's turn ends, and not at all when the deadline comes first.
TEST_F(DosFilesTest, TurnInDirectoryIsWaitedForWhileAnotherProgramHasIt)
{
    int runs = 0;
    int waits = 0;
    const auto wait = [&](double seconds) {
        ++waits;
        WaitForInput(seconds, false);
    };
    EXPECT_TRUE(TakeTurnInDirectory(".", 5, wait, [&] { ++runs; }));
    EXPECT_EQ(waits, 0);
    int other = open((Root + "/Game").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_FALSE(TakeTurnInDirectory(".", 0.05, wait, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    // The other program's turn ends during the wait: the wait ends with it, long before its
    // deadline, which would give false.
    waits = 0;
    EXPECT_TRUE(TakeTurnInDirectory(
        ".", 60,
        [&](double seconds) {
            if (other >= 0) {
                close(other);
                other = -1;
            }
            wait(seconds);
        },
        [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(waits, 1);
    // The turn is given up with the step: another program has it at once.
    const int next = open((Root + "/Game").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0);
    close(next);
}

TEST_F(DosFilesTest, HeldFileIsSeenHeldUntilReleasedOrReplaced)
{
    Put("Game/_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
    EXPECT_FALSE(FileHeld("_TANGLO.XYZ"));
    HoldFile("_TANGLO.XYZ");
    EXPECT_TRUE(FileHeld("_TANGLO.XYZ"));
    // Taken over, as the next program of a visit does: the hold never lapses, and the
    // descriptor it was held with is let go.
    const int handedOver = open("_TANGLO.XYZ", O_RDONLY);
    ASSERT_GE(handedOver, 0);
    TakeOverHeldFile("_TANGLO.XYZ");
    EXPECT_TRUE(FileHeld("_TANGLO.XYZ"));
    EXPECT_EQ(fcntl(handedOver, F_GETFD), -1);
    ReleaseHeldFile();
    EXPECT_FALSE(FileHeld("_TANGLO.XYZ"));
    HoldFile("_TANGLO.XYZ");
    fs::remove(Root + "/Game/_TANGLO.XYZ");
    Put("Game/_TANGLO.XYZ", "ANN\r\n1\r\n");
    EXPECT_FALSE(FileHeld("_TANGLO.XYZ"));
    ReleaseHeldFile();
    HoldFile("_TANGLO.Y01"); // not there: nothing to hold
    EXPECT_FALSE(FileHeld("_TANGLO.Y01"));
}

TEST_F(DosFilesTest, WritableDirectoryNeedsNoNotice)
{
    EXPECT_EQ(DirectoryWriteNotice("."), "");
    EXPECT_EQ(FileWriteNotice(Root + "/Game/Door.Sys", "."), "");
    if (geteuid() != 0) {
        fs::permissions(Root + "/Game", fs::perms::owner_read | fs::perms::owner_exec);
        const std::string notice = DirectoryWriteNotice(".");
        fs::permissions(Root + "/Game", fs::perms::owner_all);
        EXPECT_NE(notice.find(Root + "/Game is not writable by user "), std::string::npos)
            << notice;
        EXPECT_NE(notice.find("chown -R "), std::string::npos) << notice;
        fs::permissions(Root + "/Game/Door.Sys", fs::perms::owner_read);
        EXPECT_NE(FileWriteNotice(Root + "/Game/Door.Sys", "X:\\Game")
                      .find(Root + "/Game/Door.Sys is not writable by user "),
                  std::string::npos);
        EXPECT_EQ(FileWriteNotice(Root + "/Door.Sys", "X:\\Game"), "");
    }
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

TEST_F(DosFilesTest, OnlyTemporariesLeftBehindAreRemoved)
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

// Every file a program writes after 2038-01-19 03:14:07 UTC carries a time past it: on a 32-bit
// machine the game's files must stay found, sized and read then, and a temporary of that time
// left behind must still be told apart from a fresh one.
TEST_F(DosFilesTest, FilesLastWrittenAfterJanuary2038AreFoundAndRead)
{
    Put("Game/_TANGLO.DAT", "06-15-2040\r\n");
    Put("Game/.tanglo-Ab12Cd", "half a file");
    // Set by touch, so that the time is right whatever this build's time_t.
    const std::string touch = "touch -d @2223374400 " + Root + "/Game/_TANGLO.DAT " + Root +
                              "/Game/.tanglo-Ab12Cd"; // 2040-06-15 12:00 UTC
    ASSERT_EQ(std::system(touch.c_str()), 0);
    EXPECT_TRUE(FileExists("_TANGLO.DAT"));
    EXPECT_EQ(FileLength("_TANGLO.DAT"), 12);
    EXPECT_EQ(OpenForByteAccess("_TANGLO.DAT"), 12);
    EXPECT_EQ(ReadTextLines("_TANGLO.DAT"), Lines{"06-15-2040"});
    // Written "later" than the file system's clock of today: not one left behind a while ago.
    RemoveLeftoverTemporaries("X:\\GAME");
    EXPECT_TRUE(fs::exists(Root + "/Game/.tanglo-Ab12Cd"));
}

// A program reads each directory once to match names without regard to case; files that other
// nodes make, replace and remove meanwhile are still found as they are on the disk.
TEST_F(DosFilesTest, FilesThatOtherNodesChangeAfterALookAreFoundAsTheyAre)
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
