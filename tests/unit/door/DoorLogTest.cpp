/*
 * Checks the lines that the door writes to its log over a visit: a start or continue line, events
 * in between, and one end line with its reason. The first test drives each way out through
 * RunToTheEnd, which plays the part of the program's entry, while the last goes through the real
 * entry. Logged lines are taken from the fake platform and compared with their fixed columns in
 * mind, since the fake clock may have moved on by the time a line is written.
 */
#include "door/DoorLog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/Dialogue.h"
#include "door/DoorEntry.h"
#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorFixture.h"
#include "door/HandOverFiles.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"
#include "platform/crossing/NodeConfig.h"

namespace {

class DoorLogTest : public DoorFixture
{
  protected:
    // Runs a way out of the visit to its end, as the program's entry would.
    void RunToTheEnd(void (*start)(DoorRun& run))
    {
        // The nesting is needed: CarrierLost ends by throwing ProgramEnd from inside the handler,
        // and a catch beside that handler would not see it.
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
        void (*Start)(DoorRun& run);
        const char* Why;
    } Cases[] = {
        {"quit", [](DoorRun& run) { LeaveDoor(run); }, "quit"},
        {"time limit",
         [](DoorRun& run) {
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             WriteLine(run, "A LINE");
         },
         "time limit"},
        {"inactivity", [](DoorRun& run) { ReadLine(run, "? "); }, "inactivity"},
        {"carrier lost",
         [](DoorRun&) {
             fake::DropCarrier();
             throw CarrierDropped{};
         },
         "carrier lost"},
        {"hang-up signal",
         [](DoorRun& run) {
             // This reaches CarrierLost by the same exception as the lost carrier above, yet must
             // log another reason, so the exception type alone cannot decide it.
             fake::RaiseHangupSignal();
             HandlePendingEvents(run);
         },
         "hang-up signal (SIGHUP)"},
        {"F10",
         [](DoorRun& run) {
             fake::PressSysopKey(SysopKey::ForceOff);
             HandlePendingEvents(run);
         },
         "F10 (the sysop's force-off)"},
        {"game in use", [](DoorRun& run) { ShowGameInUse(run, "ANN", "2"); },
         "game in use by ANN on node 2"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        RunToTheEnd(c.Start);
        const std::vector<std::string> lines = fake::TakeLoggedLines();
        ASSERT_EQ(lines.size(), 1u);
        // The date and hour take 14 characters and the full time 19. Minutes and seconds between
        // them are left out, as a case such as inactivity lets time pass.
        EXPECT_EQ(lines[0].substr(0, 14), "1995-01-15 12:");
        EXPECT_EQ(lines[0].substr(19),
                  " +0000 pid 1 node 1 TEST end JOHN DOE: " + std::string(c.Why) + "\n");
    }
}

TEST_F(DoorLogTest, EventsAndStartCarryTheNodeAndTheCallersNameCleaned)
{
    // Each control byte must become one question mark, so a name cannot break a log line or steer
    // a terminal showing it. The literal is split after \x9b because a hex escape would otherwise
    // take in the digit 1 as well.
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
    // Offset 32 skips the time, zone and pid, and begins at the node. A returning visit says
    // continue and leaves out line and rate.
    EXPECT_EQ(lines[2].substr(32), "node 7 TEST continue EVIL?[2J?]0;X???\xc2\xa2"
                                   "1m, "
                                   "60 minutes left\n");
}

TEST_F(DoorLogTest, AFatalErrorLogsItsNumberAndFileAfterTheStart)
{
    PutNodeVisitFiles();
    EXPECT_EQ(RunDoorProgramWith({"0", "_TANGLO.C02"},
                                 [](DoorRun&) {
                                     throw RunTimeError{53, "C:\\GAME\\TANGLO.MGR", "missing"};
                                 }),
              1);
    const std::vector<std::string> lines = fake::TakeLoggedLines();
    ASSERT_EQ(lines.size(), 2u);
    // Node 2 and rate 2400 come from the visit files, not from the fixture's Run with node 1 and
    // 38400.
    EXPECT_EQ(lines[0].substr(32),
              "node 2 TEST start JOHN DOE, line COM1, rate 2400, 59 minutes left\n");
    EXPECT_EQ(lines[1].substr(32),
              "node 2 TEST end JOHN DOE: fatal error 53 in C:\\GAME\\TANGLO.MGR\n");
}

} // namespace
