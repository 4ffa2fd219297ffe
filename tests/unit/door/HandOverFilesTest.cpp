// The hand-over between the game and the maintenance program, and the caller's entrance past the
// game lock: its turn waited for as the visit's waits, the in-use notice, the lock held until the
// visit leaves (the hold's own cases are GameLockHoldTest, the lock's platform/crossing's
// GameLockTest).
#include "door/HandOverFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/DoorExits.h"
#include "door/DoorFixture.h"
#include "door/GameLockHold.h"
#include "door/HostileNames.h"
#include "door/VisitStart.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/VisitClock.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/crossing/SampleNode.h"

namespace {

// The longest the lock check may wait for the lock file to settle: a few hundred milliseconds.
constexpr double MostSettling = 0.5;

class HandOverFilesTest : public DoorFixture
{
  protected:
    void SetUp() override
    {
        DoorFixture::SetUp();
        Run.Visit.StartParam = "_TANGLO.C01";
        Run.Visit.Drop.NodeText = "2";
        Run.Visit.Drop.CallerName = "JOHN DOE";
    }

    // The caller enters, or sees the in-use notice and the program ends with its status.
    std::optional<int> CheckLock()
    {
        // Only ProgramEnd is turned into a result. A run-time error passes through to the test,
        // which is how a lock check that fails on a file is told apart from one that turns the
        // caller away.
        try {
            CheckGameLock(Run);
        } catch (const ProgramEnd& end) {
            return end.ExitStatus;
        }
        return std::nullopt;
    }
};

TEST_F(HandOverFilesTest, HandOverWritesTheVisitAndStartsTheOtherProgram)
{
    Run.Visit.VisitEndTime = 45000.25;
    Run.Player = {"DOE, JOHN", 25, 3, 3};
    Run.HoldsLock = true;
    fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
    try {
        HandOver(Run, "TANGLO-S.OVL");
        FAIL() << "no program started";
    } catch (const fake::ProgramStarted& started) {
        EXPECT_EQ(started.Program, "TANGLO-S.OVL");
        EXPECT_EQ(started.Arguments, (std::vector<std::string>{"1", "_TANGLO.C01"}));
    }
    EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.POS"), "1\r\n_TANGLO.C01\r\n");
    EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.TMP"), "_TANGLO.C01\r\n"
                                                      "\r\n"
                                                      " 45000.25 \r\n"
                                                      " 3 \r\n"
                                                      " 25 \r\n"
                                                      " 3 \r\n"
                                                      "DOE, JOHN\r\n"
                                                      " 0 \r\n"
                                                      "GR\r\n"
                                                      " 0 \r\n");
    EXPECT_FALSE(fake::PortOpenNow());
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
    // The program's own work ran before the hand-over; the hand-over files serve one visit and
    // are not forced to the disk.
    EXPECT_EQ(WorkDone(), "hand-over\n");
    for (const char* file : {"_TANGLO.POS", "_TANGLO.TMP"}) {
        EXPECT_EQ(fake::LifeOfLastWrite("C:\\GAME\\" + std::string(file)), FileLife::OneVisit)
            << file;
    }
}

TEST_F(HandOverFilesTest, LocalHandOverKeepsNoPortToClose)
{
    UseLocalMode();
    // The start parameter is handed on as it stands, here "/L" in place of a node's configuration
    // file name.
    Run.Visit.StartParam = "/L";
    EXPECT_THROW(HandOver(Run, "TANGLO-M.OVL"), fake::ProgramStarted);
    EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.POS"), "1\r\n/L\r\n");
}

TEST_F(HandOverFilesTest, LockOfAnotherNodeTurnsTheCallerAway)
{
    const struct
    {
        const char* Name;
        const char* Lock;
        const char* Notice;
    } Cases[] = {
        {"node 1", "ANN SMITH\r\n1\r\n", "TANGLO is currently in use by ANN SMITH on Node #1"},
        {"local sysop", "SYSOP\r\n\r\n", "TANGLO is currently in use by SYSOP on Node #"},
        {"same name, other node", "JOHN DOE\r\n12\r\n",
         "TANGLO is currently in use by JOHN DOE on Node #12"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        fake::PutFile(LockPath, c.Lock);
        const double sleptBefore = fake::SecondsSlept();
        EXPECT_EQ(CheckLock(), 0);
        EXPECT_FALSE(Run.HoldsLock);
        const std::string sent = Sent();
        const auto notice = sent.find(c.Notice);
        ASSERT_NE(notice, std::string::npos) << sent;
        const auto retry = sent.find("Please try back in a little while!");
        ASSERT_NE(retry, std::string::npos) << sent;
        EXPECT_LT(notice, retry);
        EXPECT_NEAR(fake::SecondsSlept() - sleptBefore, 5, 0.5);
        EXPECT_FALSE(fake::PortOpenNow());
        EXPECT_EQ(fake::GetFile(LockPath), c.Lock);

        // Leaving afterwards never frees the other node's lock.
        RemoveGameLock(Run);
        EXPECT_EQ(fake::GetFile(LockPath), c.Lock);
    }
}

// A program stopped or hung inside its turn at the lock keeps nobody waiting for longer than
// the bound: the caller is told the game is in use, by whom the lock says when that one may be
// inside, and the lock stays as it was.
TEST_F(HandOverFilesTest, TurnThatDoesNotEndIsWaitedForAFewSecondsOnly)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> Lock;
        bool HeldElsewhere;
        const char* Notice;
    } Cases[] = {
        {"no lock yet", std::nullopt, false, "in use by ANOTHER CALLER on Node #?"},
        {"another node's caller", "ANN SMITH\r\n1\r\n", false, "in use by ANN SMITH on Node #1"},
        {"a lock left on this node", "EARLIER\r\n2\r\n", false,
         "in use by ANOTHER CALLER on Node #?"},
        {"a program of this node still inside", "EARLIER\r\n2\r\n", true,
         "in use by EARLIER on Node #2"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        SetCarrierWatch(2);
        if (c.Lock) {
            fake::PutFile(LockPath, *c.Lock);
        }
        fake::HoldFileElsewhere(LockPath, c.HeldElsewhere);
        fake::TakeDirectoryTurnElsewhere(-1);
        const double start = TimeOfDay();
        double waited = -1;
        fake::BeforeEachFileChange([&](const std::string&) { waited = TimeOfDay() - start; });
        EXPECT_EQ(CheckLock(), 0);
        const std::string sent = Sent();
        EXPECT_NE(sent.find(std::string("TANGLO is currently ") + c.Notice), std::string::npos)
            << sent;
        // The notice itself stands 5 seconds; the wait before it, a few.
        EXPECT_GE(TimeOfDay() - start, 5 + 3);
        EXPECT_LE(TimeOfDay() - start, 5 + 6);
        EXPECT_EQ(waited, -1) << "a file changed";
        EXPECT_FALSE(Run.HoldsLock);
        EXPECT_EQ(fake::GetFile(LockPath), c.Lock);
        EXPECT_EQ(fake::FileHeldHere(), std::nullopt);
    }
}

TEST_F(HandOverFilesTest, TurnThatEndsSoonLetsTheCallerInWithTheKeysTypedMeanwhile)
{
    SetCarrierWatch(2);
    fake::TakeDirectoryTurnElsewhere(0.05);
    fake::TypeCallerBytes("1");
    fake::PressLocalKey("Q");
    const double start = TimeOfDay();
    EXPECT_EQ(CheckLock(), std::nullopt);
    EXPECT_LT(TimeOfDay() - start, 0.5);
    EXPECT_TRUE(Run.HoldsLock);
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
    EXPECT_EQ(Run.Ahead.CallerBytes, "1");
    EXPECT_EQ(TakeLocalKey(Run.Ahead), "Q");
    EXPECT_EQ(Sent(), "");
}

// A hang-up while the turn is awaited ends the visit as a lost carrier, at once and without a
// lock of its own.
TEST_F(HandOverFilesTest, HangupWhileWaitingForTheTurnEndsTheVisit)
{
    const struct
    {
        const char* Name;
        void (*HangUp)();
    } Cases[] = {{"carrier lost", fake::DropCarrier},
                 {"SIGHUP or SIGTERM", fake::RaiseHangupSignal}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        SetCarrierWatch(2);
        fake::TakeDirectoryTurnElsewhere(-1);
        fake::AdvanceClock(0);
        const double start = TimeOfDay();
        c.HangUp();
        EXPECT_THROW(CheckLock(), CarrierDropped);
        EXPECT_LT(TimeOfDay() - start, 1);
        EXPECT_FALSE(Run.HoldsLock);
        EXPECT_EQ(fake::GetFile(LockPath), std::nullopt);
    }
}

// The visit holds its lock from the moment it takes it, through the hand-overs, until it leaves.
TEST_F(HandOverFilesTest, VisitHoldsItsLockUntilItLeaves)
{
    EXPECT_EQ(CheckLock(), std::nullopt);
    EXPECT_TRUE(Run.HoldsLock);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(fake::FileHeldHere(), LockPath);
    // The next program of the visit takes the hold over (as it started, it held nothing of its
    // own).
    ReleaseHeldFile();
    Run.HoldsLock = false;
    FindOwnGameLock(Run);
    EXPECT_TRUE(Run.HoldsLock);
    EXPECT_EQ(fake::FileHeldHere(), LockPath);
    RemoveGameLock(Run);
    EXPECT_EQ(fake::GetFile(LockPath), std::nullopt);
    EXPECT_EQ(fake::FileHeldHere(), std::nullopt);
}

TEST_F(HandOverFilesTest, NoticeIsCentredOnItsLine)
{
    fake::PutFile(LockPath, "ANN\r\n1\r\n");
    UseLocalMode();
    EXPECT_EQ(CheckLock(), 0);
    const std::string text = "TANGLO is currently in use by ANN on Node #1";
    // 44 characters: (79 - 44) / 2 = 17.5 blanks, rounded to the even 18.
    const int column = 19;
    bool found = false;
    // The row is left open; only the column is checked, over the 23 rows of the text window.
    for (int row = 1; row <= 23; ++row) {
        found = found || RowFrom(row, column, text.size()) == text;
    }
    EXPECT_TRUE(found);
}

TEST_F(HandOverFilesTest, NoticeShowsTheHoldersNameAsCharactersOnOneLine)
{
    // The lock as another node's program wrote it from its drop file, or as a program before
    // the names were cleaned left it. The name is cut where the notice would leave its line.
    const std::string inUse = "TANGLO is currently in use by ";
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        StartFreshCase();
        UsePlainColours(Run.Output);
        fake::PutFile(LockPath, name.Stored + "\r\n1\r\n");
        EXPECT_EQ(CheckLock(), 0);
        const std::string sent = Sent();
        const std::string notice = inUse + name.Shown.substr(0, 38) + " on Node #1";
        EXPECT_NE(sent.find(CenterText(notice) + "\r\n"), std::string::npos) << sent;
        EXPECT_EQ(StrayControlBytes(sent), "");
        EXPECT_EQ(fake::GetFile(LockPath), name.Stored + "\r\n1\r\n");
    }
    const struct
    {
        const char* Name;
        std::string Lock;
        std::string Notice;
    } Nodes[] = {
        {"node text with controls", "ANN\r\n\x1b[2J\r\n", inUse + "ANN on Node #?[2J"},
        {"a node text wider than the line", "ANN\r\n" + std::string(100, '7') + "\r\n",
         (inUse + " on Node #" + std::string(100, '7')).substr(0, 79)},
    };
    for (const auto& c : Nodes) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        UsePlainColours(Run.Output);
        fake::PutFile(LockPath, c.Lock);
        EXPECT_EQ(CheckLock(), 0);
        const std::string sent = Sent();
        EXPECT_NE(sent.find(CenterText(c.Notice) + "\r\n"), std::string::npos) << sent;
        EXPECT_EQ(StrayControlBytes(sent), "");
    }
}

// However long the name and node text a visit has, the lock it writes is one it knows again:
// it enters, and its way out removes it.
TEST_F(HandOverFilesTest, AVisitKnowsItsOwnLockWhateverItsNamesLength)
{
    for (const std::size_t length : {4094u, 5000u, 70000u}) {
        SCOPED_TRACE(length);
        const fake::FreshCase fresh([this] { SetUp(); });
        Run.Visit.CallerName = std::string(length, 'E');
        Run.Visit.Drop.NodeText = "2" + std::string(length, ' ');
        EXPECT_EQ(CheckLock(), std::nullopt);
        ASSERT_TRUE(fake::GetFile(LockPath).has_value());
        EXPECT_LT(fake::GetFile(LockPath)->size(), 4096u);
        RemoveGameLock(Run);
        EXPECT_FALSE(fake::GetFile(LockPath).has_value());
    }
}

// The node's configuration, its drop file and the game directory's files, as the program that
// takes the visit over finds them.
void PutNodeFilesForTheNextProgram()
{
    const NodeConfig config = SampleNode();
    fake::PutFile("C:\\GAME\\_TANGLO.C01", EncodeNodeConfig(config));
    fake::PutFile("C:\\BBS\\DOOR.SYS", "COM1:\r\n2400\r\n8\r\n2\r\n\r\n\r\n\r\n\r\n\r\nJOHN "
                                       "DOE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n3600\r\n60\r\nNG\r\n");
    fake::PutFile("C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\\r\n");
    fake::PutFile("C:\\GAME\\_TANGLO.VER", "v8.20\r\n");
}

TEST_F(HandOverFilesTest, HandedOverVisitReadsBackUnchanged)
{
    const struct
    {
        std::int32_t Score;
        const char* ScoreLine;
    } Cases[] = {{25, " 25 "},
                 {-3, "-3 "},
                 {12345678, " 12345678 "},
                 {2147483647, " 2147483647 "},
                 {-2147483647 - 1, "-2147483648 "}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.ScoreLine);
        StartFreshCase();
        Run.Visit.VisitEndTime = 45000.25;
        Run.Player = {"DOE, JOHN", c.Score, 3, 3};
        Run.Visit.GraphicsMode = "NG";
        fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
        EXPECT_THROW(HandOver(Run, "TANGLO-S.OVL"), fake::ProgramStarted);
        const std::optional<std::string> visitFile = fake::GetFile("C:\\GAME\\_TANGLO.TMP");
        ASSERT_TRUE(visitFile.has_value());
        EXPECT_NE(visitFile->find(std::string("\r\n 3 \r\n") + c.ScoreLine + "\r\n 3 \r\n"),
                  std::string::npos)
            << *visitFile;

        PutNodeFilesForTheNextProgram();
        DoorRun next;
        RegisterStandInWork(next);
        StartVisit(next, {"1", "_TANGLO.C01"});
        EXPECT_DOUBLE_EQ(next.Visit.VisitEndTime, 45000.25);
        EXPECT_EQ(next.Player.Name, "DOE, JOHN");
        EXPECT_EQ(next.Player.Score, c.Score);
        EXPECT_EQ(next.Player.RecordNumber, 3);
        EXPECT_EQ(next.Player.FoundRecord, 3);
        EXPECT_EQ(next.Visit.GraphicsMode, "NG");
        EXPECT_TRUE(next.HoldsLock);
    }
}

// The wall clock stepped while the caller played: the next program of the visit, which counts
// from its own wall clock, finds the same time left.
TEST_F(HandOverFilesTest, TimeLeftGoesOverUnchangedAfterAWallClockStep)
{
    for (const double step : WallClockSteps) {
        SCOPED_TRACE(step);
        StartFreshCase();
        Run.Visit.VisitEndTime = VisitNow(Run.Visit) + 1800;
        Run.Player = {"JOHN DOE", 5, 3, 3};
        Run.Visit.GraphicsMode = "NG";
        fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
        fake::StepWallClock(step);
        fake::AdvanceClock(60);
        EXPECT_THROW(HandOver(Run, "TANGLO-S.OVL"), fake::ProgramStarted);

        PutNodeFilesForTheNextProgram();
        DoorRun next;
        RegisterStandInWork(next);
        StartVisit(next, {"1", "_TANGLO.C01"});
        EXPECT_NEAR(next.Visit.VisitEndTime - VisitNow(next.Visit), 1740, 1);
        EXPECT_EQ(MinutesLeft(next.Visit), 29);
    }
}

} // namespace
