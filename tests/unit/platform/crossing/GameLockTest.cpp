// The one-caller game lock: a free or stale lock taken, a lock that changes under the check
// settled without an error, a lock of a running program counted as a game in use, one caller
// of ten nodes starting together inside.
#include "platform/crossing/GameLock.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/Wait.h"
#include "platform/fake/FakePlatform.h"

namespace {

// The lock of the game directory C:\GAME\.
const char* const LockPath = "C:\\GAME\\_TANGLO.XYZ";

// The longest the lock check may wait for the lock file to settle: a few hundred milliseconds.
constexpr double MostSettling = 0.5;

// JOHN DOE on node 2 at the lock of C:\GAME\, as the door takes it: a turn that another program
// has is waited for as every wait of a visit is.
class GameLockTest : public ::testing::Test
{
  protected:
    fake::FreshPlatform Platform;

    void SetUp() override
    {
        Visit = {"C:\\GAME\\", {"JOHN DOE", "2"}};
        HoldsLock = false;
    }

    void StartFreshCase()
    {
        fake::ResetPlatform();
        SetUp();
    }

    // Nothing when the visit took the lock (it holds it then), or who holds the game.
    std::optional<LockHolder> TakeLock()
    {
        const std::optional<LockHolder> holder =
            TakeGameLock(Visit, HoldsLock, [](double seconds) { WaitForInput(seconds, false); });
        if (!holder) {
            HoldsLock = true;
        }
        return holder;
    }

    // A visit continued after a hand-over finds the lock as its own.
    void FindOwnLock()
    {
        if (TakeOverOwnGameLock(Visit)) {
            HoldsLock = true;
        }
    }

    LockVisit Visit;
    bool HoldsLock = false;
};

// Node 7 finds the same stale lock and sets it aside first.
void NodeSevenTakesTheStaleLockAway()
{
    ASSERT_TRUE(RenameFile(LockPath, "C:\\GAME\\_TANGLO.Y07", FileLife::OneVisit));
    DeleteFile("C:\\GAME\\_TANGLO.Y07");
}

// What other nodes (or this machine's cache of a network share) show between the lock check's
// exclusive create and its reading of the lock.
void RemoveTheLock()
{
    DeleteFile(LockPath);
}

void Nothing()
{}

void AnnTakesTheGame()
{
    fake::PutFile(LockPath, "ANN SMITH\r\n1\r\n");
}

TEST_F(GameLockTest, FreeGameIsTaken)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> Lock;
    } Cases[] = {{"no lock file", std::nullopt},
                 {"empty file", ""},
                 {"one byte", "Z"},
                 {"zero-filled by a crash", std::string(9, '\0')},
                 {"zero-filled for longer than a lock", std::string(5000, '\0') + "ANN"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        if (c.Lock) {
            fake::PutFile(LockPath, *c.Lock);
        }
        const double sleptBefore = fake::SecondsSlept();
        EXPECT_EQ(TakeLock(), std::nullopt);
        EXPECT_TRUE(HoldsLock);
        EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
        EXPECT_EQ(fake::LifeOfLastWrite(LockPath), FileLife::OneVisit);
        EXPECT_EQ(fake::FileNames(), std::vector<std::string>{LockPath});
        // A lock file under 2 bytes is read a second time after a short pause before it is
        // set aside; with none there the caller enters at once.
        const double slept = fake::SecondsSlept() - sleptBefore;
        if (c.Lock) {
            EXPECT_LE(slept, MostSettling);
        } else {
            EXPECT_EQ(slept, 0);
        }
    }
}

TEST_F(GameLockTest, StaleLockChangingWhileSetAsideIsSettledOnce)
{
    const struct
    {
        const char* Name;
        void (*Meanwhile)();
        bool Enters;
    } Cases[] = {
        {"set aside by another node first", NodeSevenTakesTheStaleLockAway, true},
        {"written by another node in that moment",
         [] { fake::PutFile(LockPath, "ANN SMITH\r\n1\r\n"); }, false},
        {"set aside and the game taken by another node",
         [] {
             NodeSevenTakesTheStaleLockAway();
             fake::PutFile(LockPath, "ANN SMITH\r\n1\r\n");
         },
         false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        fake::PutFile(LockPath, "Z");
        fake::BeforeNextRename(c.Meanwhile);
        EXPECT_EQ(TakeLock().has_value(), !c.Enters);
        EXPECT_EQ(HoldsLock, c.Enters);
        EXPECT_EQ(fake::GetFile(LockPath), c.Enters ? "JOHN DOE\r\n2\r\n" : "ANN SMITH\r\n1\r\n");
        EXPECT_EQ(fake::LifeOfLastWrite(LockPath), FileLife::OneVisit);
        EXPECT_EQ(fake::FileNames(), std::vector<std::string>{LockPath});
    }
}

TEST_F(GameLockTest, LocalSysopLocksWithAnEmptyNodeLine)
{
    Visit.Caller.Node = "";
    Visit.Caller.Name = "SYSOP";
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_EQ(fake::GetFile(LockPath), "SYSOP\r\n\r\n");
}

TEST_F(GameLockTest, SameCallerBackOnTheSameNodeEntersWithoutRewriting)
{
    fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
    fake::FailWritesWith(70);
    // Back from the maintenance program, the start of the visit finds its own lock.
    FindOwnLock();
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_TRUE(HoldsLock);
    EXPECT_EQ(fake::SecondsSlept(), 0);
}

TEST_F(GameLockTest, OwnLockLeftByAVisitThatDidNotEndIsTakenAgain)
{
    fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_TRUE(HoldsLock);
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
    EXPECT_EQ(fake::FileNames(), std::vector<std::string>{LockPath});
    EXPECT_LE(fake::SecondsSlept(), MostSettling);
}

TEST_F(GameLockTest, LockChangingUnderTheCheckNeverEndsInAnError)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> Lock;
        int ShownAfterRemoval;
        std::vector<std::function<void()>> Meanwhile;
        std::optional<std::string> LockAfter; // nullopt: the caller enters
    } Cases[] = {
        {"holder leaves between the create and the read-back",
         "ANN SMITH\r\n1\r\n",
         0,
         {RemoveTheLock},
         std::nullopt},
        {"a share's cache still shows the removed lock", std::nullopt, 2, {}, std::nullopt},
        {"shown without a file for longer than the settling time",
         std::nullopt,
         1000,
         {},
         "(none)"},
        {"read short at the length the cache held, then whole",
         "A",
         0,
         {Nothing, AnnTakesTheGame},
         "ANN SMITH\r\n1\r\n"},
        {"read as this caller's, then as another node's",
         "JOHN DOE\r\n2\r\n",
         0,
         {Nothing, AnnTakesTheGame},
         "ANN SMITH\r\n1\r\n"},
        {"read as an earlier caller's here, then as another node's",
         "EARLIER\r\n2\r\n",
         0,
         {Nothing, AnnTakesTheGame},
         "ANN SMITH\r\n1\r\n"},
        {"holder leaves and another node takes the game",
         "BOB\r\n3\r\n",
         0,
         {[] {
             RemoveTheLock();
             AnnTakesTheGame();
         }},
         "ANN SMITH\r\n1\r\n"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        if (c.Lock) {
            fake::PutFile(LockPath, *c.Lock);
        }
        if (c.ShownAfterRemoval > 0) {
            fake::KeepShowingRemovedFile(LockPath, c.ShownAfterRemoval);
        }
        fake::AfterFailedCreates(c.Meanwhile);
        std::optional<LockHolder> ended;
        try {
            ended = TakeLock();
        } catch (const RunTimeError& error) {
            ADD_FAILURE() << "run-time error " << error.Number;
            continue;
        }
        if (!c.LockAfter) {
            EXPECT_FALSE(ended.has_value());
            EXPECT_TRUE(HoldsLock);
            EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
            EXPECT_LE(fake::SecondsSlept(), MostSettling);
        } else {
            EXPECT_TRUE(ended.has_value());
            EXPECT_FALSE(HoldsLock);
            EXPECT_EQ(fake::GetFile(LockPath).value_or("(none)"), *c.LockAfter);
            EXPECT_LE(fake::SecondsSlept(), MostSettling + 5.5);
        }
        EXPECT_LE(fake::FileNames().size(), 1U);
    }
}

TEST_F(GameLockTest, EarlierCallersLockOnThisNodeIsReplaced)
{
    fake::PutFile(LockPath, "ANN SMITH\r\n2\r\n");
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_TRUE(HoldsLock);
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
}

// A program that goes on after its caller hung up (where the BBS never ends it) still holds
// its lock: a later start on the same node is told the game is in use; a lock whose program has
// ended is taken as before. Where the hold cannot be seen (the lock seen through another mount
// than the holder's), the lock's mark of its program, still running on this machine, tells.
TEST_F(GameLockTest, LockOfThisNodeHeldByARunningProgramIsAGameInUse)
{
    const struct
    {
        const char* Name;
        const char* Lock;
        bool Held;
        bool MarkedRunning;
        const char* Holder; // nullptr: the caller enters
    } Cases[] = {
        {"earlier caller, program running", "ANN SMITH\r\n2\r\n", true, false, "ANN SMITH"},
        {"same caller calling again, program running", "JOHN DOE\r\n2\r\n", true, false,
         "JOHN DOE"},
        {"earlier caller, program ended", "ANN SMITH\r\n2\r\n", false, false, nullptr},
        {"same caller, program ended", "JOHN DOE\r\n2\r\n", false, false, nullptr},
        {"earlier caller, hold unseen, marked program running", "ANN SMITH\r\n2\r\nbbs1 47 9\r\n",
         false, true, "ANN SMITH"},
        {"same caller, hold unseen, marked program running", "JOHN DOE\r\n2\r\nbbs1 47 9\r\n",
         false, true, "JOHN DOE"},
        {"earlier caller, marked program ended", "ANN SMITH\r\n2\r\nbbs1 47 9\r\n", false, false,
         nullptr},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        fake::PutFile(LockPath, c.Lock);
        fake::HoldFileElsewhere(LockPath, c.Held);
        fake::SetMarkedProgramRunning("bbs1 47 9", c.MarkedRunning);
        const std::optional<LockHolder> ended = TakeLock();
        if (c.Holder != nullptr) {
            ASSERT_TRUE(ended.has_value());
            EXPECT_EQ(ended->Name, c.Holder);
            EXPECT_EQ(ended->Node, "2");
            EXPECT_EQ(fake::GetFile(LockPath), c.Lock);
            EXPECT_EQ(fake::FileHeldHere(), std::nullopt);
        } else {
            EXPECT_FALSE(ended.has_value());
            EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
            EXPECT_EQ(fake::FileHeldHere(), LockPath);
            EXPECT_LE(fake::SecondsSlept(), MostSettling);
        }
    }
}

// The lock that a visit takes marks its program after the caller and the node.
TEST_F(GameLockTest, LockTakenMarksItsProgram)
{
    fake::SetProgramMark("bbs1 4711 9120345");
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\nbbs1 4711 9120345\r\n");
}

// What has the lock's name without being a plain file (a link that leads nowhere or out of the
// game directory, a directory, a fifo) holds no caller: it is removed and the caller enters.
TEST_F(GameLockTest, LockThatIsNoPlainFileIsStale)
{
    fake::PutNotPlainFile(LockPath);
    EXPECT_EQ(TakeLock(), std::nullopt);
    EXPECT_TRUE(HoldsLock);
    EXPECT_FALSE(fake::NotPlainFileThere(LockPath));
    EXPECT_EQ(fake::GetFile(LockPath), "JOHN DOE\r\n2\r\n");
}

TEST_F(GameLockTest, OfTenNodesStartingTogetherOneGetsIn)
{
    int inside = 0;
    for (int node = 1; node <= 10; ++node) {
        HoldsLock = false;
        Visit.Caller.Node = std::to_string(node);
        Visit.Caller.Name = "CALLER " + std::to_string(node);
        if (TakeLock() == std::nullopt) {
            ++inside;
        }
    }
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(fake::GetFile(LockPath), "CALLER 1\r\n1\r\n");
}

} // namespace
