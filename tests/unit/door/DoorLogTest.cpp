#include "door/DoorLog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/CallerInput.h"
#include "door/CallerOutput.h"
#include "door/Dialogue.h"
#include "door/DoorEntry.h"
#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorFixture.h"
#include "door/HandOverFiles.h"
#include "door/StatusLine.h"
#include "gamedata/GameWork.h"
#include "gamedata/MonthlyReset.h"
#include "gamedata/PlayerFile.h"
#include "installer/NodeConfig.h"
#include "platform/Failures.h"

namespace {

class DoorLogTest : public DoorFixture
{
  protected:
    // Runs a way out of the visit to its end, as the program's entry would.
    void RunToTheEnd(void (*start)(GameRun& run))
    {
        try {
            try {
                start(Run);
            } catch (const CarrierDropped&) {
                CarrierLost(Run);
            }
        } catch (const ProgramEnd&) {
        }
    }
};

TEST_F(DoorLogTest, EveryWayOutLogsOneEndWithItsReason)
{
    const struct
    {
        const char* Name;
        void (*Start)(GameRun& run);
        const char* Why;
    } Cases[] = {
        {"quit", [](GameRun& run) { LeaveDoor(run); }, "quit"},
        {"time limit",
         [](GameRun& run) {
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             WriteLine(run, "A LINE");
         },
         "time limit"},
        {"inactivity", [](GameRun& run) { ReadLine(run, "? "); }, "inactivity"},
        {"carrier lost",
         [](GameRun&) {
             fake::DropCarrier();
             throw CarrierDropped{};
         },
         "carrier lost"},
        {"hang-up signal",
         [](GameRun& run) {
             fake::RaiseHangupSignal();
             HandlePendingEvents(run);
         },
         "hang-up signal (SIGHUP)"},
        {"F10",
         [](GameRun& run) {
             fake::PressSysopKey(SysopKey::ForceOff);
             HandlePendingEvents(run);
         },
         "F10 (the sysop's force-off)"},
        {"game in use", [](GameRun& run) { ShowGameInUse(run, "ANN", "2"); },
         "game in use by ANN on node 2"},
        {"game full", [](GameRun& run) { ShowGameFull(run); }, "game full"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshCase fresh([this] { SetUp(); });
        RunToTheEnd(c.Start);
        const std::vector<std::string> lines = fake::TakeLoggedLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, 14), "1995-01-15 12:");
        EXPECT_EQ(lines[0].substr(19),
                  " +0000 pid 1 node 1 TEST end JOHN DOE: " + std::string(c.Why) + "\n");
    }
}

TEST_F(DoorLogTest, EventsAndStartCarryTheNodeAndTheCallersNameCleaned)
{
    Run.Visit.CallerName = "EVIL\x1b[2J\x1b]0;X\x07\r\x08\x9b"
                           "1m";
    Run.Visit.NodeNumber = 7;
    LogVisitStart(Run);
    LogVisitEvent(Run, "hand-over to TANGLO-S.OVL");
    Run.Visit.IsReturning = true;
    LogVisitStart(Run);
    const std::vector<std::string> lines = fake::TakeLoggedLines();
    ASSERT_EQ(lines.size(), 3u);
    // The caller's 8-bit CSI is the code page 437 character it stands for, as UTF-8.
    EXPECT_EQ(lines[0], "1995-01-15 12:00:00 +0000 pid 1 node 7 TEST start EVIL?[2J?]0;X???\xc2\xa2"
                        "1m, "
                        "line COM1, rate 38400, 60 minutes left\n");
    EXPECT_EQ(lines[1], "1995-01-15 12:00:00 +0000 pid 1 node 7 TEST hand-over to TANGLO-S.OVL\n");
    EXPECT_EQ(lines[2].substr(32), "node 7 TEST continue EVIL?[2J?]0;X???\xc2\xa2"
                                   "1m, "
                                   "60 minutes left\n");
}

TEST_F(DoorLogTest, AFatalErrorLogsItsNumberAndFileAfterTheStart)
{
    PutNodeVisitFiles();
    EXPECT_EQ(RunGameProgram({"0", "_TANGLO.C02"},
                             [](GameRun&) {
                                 throw RunTimeError{53, "C:\\GAME\\TANGLO.MGR", "missing"};
                             }),
              1);
    const std::vector<std::string> lines = fake::TakeLoggedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(32),
              "node 2 TEST start JOHN DOE, line COM1, rate 2400, 59 minutes left\n");
    EXPECT_EQ(lines[1].substr(32),
              "node 2 TEST end JOHN DOE: fatal error 53 in C:\\GAME\\TANGLO.MGR\n");
}

} // namespace
