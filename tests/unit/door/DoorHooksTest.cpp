// The program's own work registered with the door runtime: run at its moment in the orderly exit
// and the hand-over, before anything of the way out reaches the caller or the disk, and a run
// without it leaves and hands over all the same.
#include "door/DoorHooks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/DoorExits.h"
#include "door/DoorFixture.h"
#include "door/HandOverFiles.h"
#include "platform/Failures.h"

namespace {

// What each registered operation found when the runtime called it.
std::vector<std::string> Seen;

// The state of the way out at the moment of the call: what had been sent, and what was still there.
std::string WayOutSoFar(const DoorRun& run)
{
    return std::to_string(fake::TakeSentBytes().size()) + " bytes sent" +
           (run.HoldsLock ? ", lock held" : "") + (fake::PortOpenNow() ? ", port open" : "") +
           (fake::GetFile("C:\\GAME\\_TANGLO.TMP") ? ", visit file written" : "");
}

void NoteLeaving(DoorRun& run)
{
    Seen.push_back("leaving: " + WayOutSoFar(run));
}

void NoteHandOver(DoorRun& run)
{
    Seen.push_back("hand-over: " + WayOutSoFar(run));
}

class DoorHooksTest : public DoorFixture
{
  protected:
    void SetUp() override
    {
        DoorFixture::SetUp();
        Seen.clear();
        Run.Hooks = DoorHooks{};
        Run.Visit.StartParam = "_TANGLO.C01";
        Run.Visit.Drop.NodeText = "2";
        Run.Visit.Drop.CallerName = "JOHN DOE";
        Run.HoldsLock = true;
        fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
    }

    void Leave()
    {
        EXPECT_THROW(LeaveDoor(Run), ProgramEnd);
    }

    void HandOverToMaintenance()
    {
        EXPECT_THROW(HandOver(Run, "TANGLO-S.OVL"), fake::ProgramStarted);
    }
};

TEST_F(DoorHooksTest, LeaveDoorRunsItsOperationFirst)
{
    Run.Hooks.BeforeLeaving = NoteLeaving;
    Run.Hooks.BeforeHandOver = NoteHandOver;
    Leave();
    EXPECT_EQ(Seen, (std::vector<std::string>{"leaving: 0 bytes sent, lock held, port open"}));
}

TEST_F(DoorHooksTest, HandOverRunsItsOperationFirst)
{
    Run.Hooks.BeforeLeaving = NoteLeaving;
    Run.Hooks.BeforeHandOver = NoteHandOver;
    HandOverToMaintenance();
    EXPECT_EQ(Seen, (std::vector<std::string>{"hand-over: 0 bytes sent, lock held, port open"}));
}

TEST_F(DoorHooksTest, WithoutOperationsTheWaysOutWriteNoGameFile)
{
    HandOverToMaintenance();
    EXPECT_TRUE(fake::GetFile("C:\\GAME\\_TANGLO.TMP").has_value());
    Leave();
    EXPECT_FALSE(fake::GetFile(LockPath).has_value());
    for (const char* file : {"_TANGLO.DAT", "_TANGLO.PLA"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(fake::GetFile(std::string("C:\\GAME\\") + file).has_value());
    }
}

} // namespace
