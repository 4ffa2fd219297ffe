// The visit's hold of the game lock: taken in the visit's name with the wait its caller gives,
// what a game in use returns, and a release that frees only the visit's own lock (the entrance's
// notices and waits are HandOverFilesTest's, the lock's own cases platform/crossing's
// GameLockTest).
#include "door/GameLockHold.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "door/DoorFixture.h"
#include "platform/DosFiles.h"
#include "platform/FileHolds.h"
#include "platform/Wait.h"

namespace {

class GameLockHoldTest : public DoorFixture
{
  protected:
    void SetUp() override
    {
        DoorFixture::SetUp();
        Run.Visit.Drop.NodeText = "2";
        Run.Visit.Drop.CallerName = "JOHN DOE";
    }
};

TEST_F(GameLockHoldTest, TakeSaysWhetherTheVisitHoldsTheLockOrWhoDoes)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> Lock;
        double TurnElsewhere; // seconds another program keeps the turn; 0: none
        std::optional<std::string> Holder;
    } Cases[] = {
        {"free game", std::nullopt, 0, std::nullopt},
        {"free game after another program's turn", std::nullopt, 0.05, std::nullopt},
        {"another node's caller", "ANN SMITH\r\n1\r\n", 0, "ANN SMITH on 1"},
        {"the local sysop", "SYSOP\r\n\r\n", 0, "SYSOP on "},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        if (c.Lock) {
            fake::PutFile(LockPath, *c.Lock);
        }
        if (c.TurnElsewhere > 0) {
            fake::TakeDirectoryTurnElsewhere(c.TurnElsewhere);
        }
        int waits = 0;
        const std::optional<LockHolder> holder = TakeVisitLock(Run, [&](double seconds) {
            ++waits;
            WaitForInput(seconds, false);
        });
        EXPECT_EQ(holder ? std::optional<std::string>(holder->Name + " on " + holder->Node)
                         : std::nullopt,
                  c.Holder);
        EXPECT_EQ(Run.HoldsLock, !c.Holder);
        EXPECT_EQ(waits > 0, c.TurnElsewhere > 0);
        EXPECT_EQ(fake::GetFile(LockPath), c.Lock ? c.Lock : "JOHN DOE\r\n2\r\n");
        EXPECT_EQ(fake::FileHeldHere(), c.Holder ? std::nullopt : std::optional(LockPath));
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(GameLockHoldTest, OnlyTheHolderRemovesTheLock)
{
    const struct
    {
        const char* Name;
        bool Holds;
        const char* Lock;
        bool Removed;
    } Cases[] = {
        {"own lock", true, "JOHN DOE\r\n2\r\n", true},
        {"never took it", false, "JOHN DOE\r\n2\r\n", false},
        {"taken over after a reset", true, "ANN\r\n3\r\n", false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        Run.HoldsLock = c.Holds;
        fake::PutFile(LockPath, c.Lock);
        RemoveGameLock(Run);
        EXPECT_EQ(fake::GetFile(LockPath).has_value(), !c.Removed);
        EXPECT_FALSE(Run.HoldsLock);
    }
    StartFreshCase();
    Run.HoldsLock = true;
    RemoveGameLock(Run);
    EXPECT_FALSE(fake::GetFile(LockPath).has_value());
}

} // namespace
