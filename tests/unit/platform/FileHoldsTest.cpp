// The turn at a directory and the hold of a file, as other programs see them.
#include "platform/FileHolds.h"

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

#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/HostFilesFixture.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

namespace {

class FileHoldsTest : public HostFilesTest
{};

// A part of the program's wait that, just before the wait blocks, ends another program's turn
// and lets the turn's helper take the lock: the helper is done between the wait's look and its
// poll.
int TurnEndingBeforeBlock = -1;

// Whether this program holds an flock of the inode (as /proc/locks lists it).
bool ThisProgramLocks(ino_t inode)
{
    std::ifstream locks("/proc/locks");
    const std::string holder = " " + std::to_string(getpid()) + " ";
    const std::string file = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos && line.find(holder) != std::string::npos &&
            line.find(file) != std::string::npos && line.find("->") == std::string::npos) {
            return true;
        }
    }
    return false;
}

void EndTurnBeforeBlock()
{
    if (TurnEndingBeforeBlock < 0) {
        return;
    }
    struct stat directory
    {};
    fstat(TurnEndingBeforeBlock, &directory);
    close(TurnEndingBeforeBlock);
    TurnEndingBeforeBlock = -1;
    for (int i = 0; i < 10000 && !ThisProgramLocks(directory.st_ino); ++i) {
        usleep(1000);
    }
}

const WaitSource TurnEnder = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, EndTurnBeforeBlock, nullptr};

} // namespace

TEST_F(FileHoldsTest, TurnInDirectoryIsWaitedForWhileAnotherProgramHasIt)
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
    // The helper has the turn just before the wait blocks: the wait still ends then.
    AddWaitSource(&TurnEnder);
    TurnEndingBeforeBlock = open((Root + "/Game").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(TurnEndingBeforeBlock, LOCK_EX), 0);
    const double started = SteadySeconds();
    EXPECT_TRUE(TakeTurnInDirectory(".", 60, wait, [&] { ++runs; }));
    EXPECT_LT(SteadySeconds() - started, 30);
    EXPECT_EQ(TurnEndingBeforeBlock, -1);
    EXPECT_EQ(runs, 3);
    // The turn is given up with the step: another program has it at once.
    const int next = open((Root + "/Game").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0);
    close(next);
}

TEST_F(FileHoldsTest, HeldFileIsSeenHeldUntilReleasedOrReplaced)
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
