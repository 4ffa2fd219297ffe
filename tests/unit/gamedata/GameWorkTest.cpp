// The game's work that the door runtime does at the start of a visit and at its ways out: the
// first level at the start, a continued visit's record number, the date file at the orderly
// exit, the player and date files before a hand-over, and the game-full notice as a way out.
#include "gamedata/GameWork.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/HandOverFiles.h"
#include "door/VisitStart.h"
#include "door/terminal/VisitClock.h"
#include "gamedata/GameFixture.h"
#include "gamedata/PlayerFile.h"
#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/fake/FakePlatform.h"

namespace {

class GameWorkTest : public GameFixture
{
  protected:
    // A run of the game program started on node 2's files, with the game's work registered;
    // the level left over from before the start is the one given.
    static GameRun StartedRun(const std::vector<std::string>& arguments, int levelBefore = 1)
    {
        PutNodeVisitFiles();
        GameRun run;
        run.Game.CurrentLevel = levelBefore;
        RegisterGameWork(run);
        StartVisit(run, arguments);
        return run;
    }
};

TEST_F(GameWorkTest, VisitStartsAtTheFirstLevel)
{
    const fake::FreshPlatform platform;
    const GameRun run = StartedRun({"0", "_TANGLO.C02"}, 4);
    EXPECT_EQ(run.Game.CurrentLevel, 1);
}

TEST_F(GameWorkTest, ContinuedVisitTakesOnlyARecordNumberOfThePlayerFile)
{
    // Records 2 to 300 are callers' records; record 1 holds the top score, and a number beyond
    // the file would have the save at the hand-over grow the file by the gap (4,640,010 made
    // it 134 MB). Such a number names no record: the game looks the caller up again.
    const struct
    {
        const char* RecordLine;
        int RecordNumber;
    } Cases[] = {{" 2 ", 2}, {" 300 ", 300}, {" 301 ", 0}, {" 4640010 ", 0},
                 {" 1 ", 0}, {" 0 ", 0},     {"-7 ", 0}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.RecordLine);
        const fake::FreshPlatform platform;
        fake::PutFile("C:\\GAME\\_TANGLO.TMP",
                      std::string("_TANGLO.C02\r\n\r\n 45000 \r\n 3 \r\n 25 \r\n") + c.RecordLine +
                          "\r\nJOHN DOE\r\n 0 \r\nGR\r\n 0 \r\n");
        const GameRun run = StartedRun({"1", "_TANGLO.C02"});
        EXPECT_EQ(run.Player.RecordNumber, c.RecordNumber);
        EXPECT_EQ(run.Player.Score, 25);
    }
}

// The orderly exit writes the date file; the sysop's F10 leaves without it.
TEST_F(GameWorkTest, OnlyTheOrderlyExitWritesTheDateFile)
{
    EXPECT_THROW(LeaveDoor(Run), ProgramEnd);
    EXPECT_TRUE(File("_TANGLO.DAT").has_value());
    EXPECT_EQ(fake::LifeOfLastWrite(Path("_TANGLO.DAT")), FileLife::GameData);

    const FreshVisit fresh(*this);
    EXPECT_THROW(ForceOff(Run), ProgramEnd);
    EXPECT_FALSE(File("_TANGLO.DAT").has_value());
}

// What the visit saved of the game before a hand-over is forced to the disk.
TEST_F(GameWorkTest, HandOverSavesThePlayerAndTheDates)
{
    Run.Player = {"DOE, JOHN", 25, 3, 3};
    Run.Visit.Drop.NodeText = "2";
    Run.Visit.Drop.CallerName = "JOHN DOE";
    Run.HoldsLock = true;
    fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
    EXPECT_THROW(HandOver(Run, "TANGLO-S.OVL"), fake::ProgramStarted);
    for (const char* file : {"_TANGLO.PLA", "_TANGLO.DAT"}) {
        EXPECT_EQ(fake::LifeOfLastWrite(Path(file)), FileLife::GameData) << file;
    }
}

// The game-full notice is a way out: it logs its reason, and neither the time limit nor the
// sysop's F10 while it shows starts another way out or a page pause; it writes no file and
// frees the lock. Each case runs in a child process of its own, as a way out ends the program.
TEST_F(GameWorkTest, GameFullNoticeEndsTheVisitAlone)
{
    const struct
    {
        const char* Name;
        const char* ScreenLength;
        void (*Start)(GameRun& run);
    } Cases[] = {
        {"as it is", "24", [](GameRun&) {}},
        {"time up in the notice, screen of 4", "4",
         [](GameRun& run) { run.Visit.VisitEndTime = VisitNow(run.Visit) - 1; }},
        {"F10 in the notice", "24",
         [](GameRun&) { fake::BeforeEachWait([] { fake::PressSysopKey(SysopKey::ForceOff); }); }},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const FreshVisit fresh(*this);
        Run.Visit.Drop.ScreenLength = c.ScreenLength;
        Run.Visit.Drop.NodeText = "2";
        Run.Visit.Drop.CallerName = "JOHN DOE";
        Run.HoldsLock = true;
        fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
        EXPECT_EXIT(
            {
                int status = -1;
                try {
                    c.Start(Run);
                    ShowGameFull(Run);
                } catch (const ProgramEnd& end) {
                    status = end.ExitStatus;
                }
                const std::string sent = fake::TakeSentBytes();
                const std::size_t shown = sent.find("Sorry, Game Full!");
                std::fprintf(
                    stderr, "status %d, shown %d, pauses after %d, %s, %s, ended: %s", status,
                    CountOf(sent, "Sorry, Game Full!"),
                    shown == std::string::npos ? -1 : CountOf(sent.substr(shown), "More: ["),
                    CountOf(sent, "TIME LIMIT EXCEEDED!") + CountOf(sent, "Sysop has requested") ==
                            0
                        ? "no other way out"
                        : "another way out",
                    fake::GetFile("C:\\GAME\\_TANGLO.XYZ") ? "lock kept" : "lock gone",
                    Run.EndReason.c_str());
                std::exit(0);
            },
            ::testing::ExitedWithCode(0),
            "status 0, shown 1, pauses after 0, no other way out, lock gone, ended: game full");
    }
}

} // namespace
