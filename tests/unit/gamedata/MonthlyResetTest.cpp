// The turn of the month: when the callers' records are freed and what the top score keeps.
#include "gamedata/MonthlyReset.h"

#include <optional>
#include <string>
#include <vector>

#include "door/Dialogue.h"
#include "door/DoorExits.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "gamedata/DateFile.h"
#include "gamedata/GameFixture.h"
#include "platform/Failures.h"

namespace {

using MonthlyResetTest = GameFixture;

// Only a later month resets; a clock stepped back into an earlier month (NTP, a virtual machine
// resumed) runs none and keeps the later date, so that the new month's records are not freed a
// second time, nor a third when the clock is right again.
TEST_F(MonthlyResetTest, ResetOnlyWhenTheMonthMovedOn)
{
    const struct
    {
        const char* lastSave;
        const char* today;
        bool reset;
        const char* written; // the date the date file holds afterwards
    } Cases[] = {
        {"05-31-1995", "06-01-1995", true, "06-01-1995"},
        {"06-01-1995", "06-30-1995", false, "06-30-1995"},
        {"03-10-1995", "03-02-1996", true, "03-02-1996"},
        {"12-31-1995", "01-01-1996", true, "01-01-1996"},
        {"", "06-01-1995", true, "06-01-1995"},
        {"XX-01-1995", "06-01-1995", true, "06-01-1995"},
        {"06-15-1995", "06-15-1995", false, "06-15-1995"},
        {"06-30-1995", "06-02-1995", false, "06-02-1995"},
        {"06-01-1995", "05-31-1995", false, "06-01-1995"},
        {"01-01-1996", "12-31-1995", false, "01-01-1996"},
        {"03-02-1996", "03-10-1995", false, "03-02-1996"},
        {"02-14-1997", "01-15-1996", false, "02-14-1997"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.lastSave) + " to " + c.today);
        const FreshVisit fresh(*this);
        fake::SetClock(c.today, 43200);
        PutPlayers({{"OLD CHAMP", 10}, {"JANE ROE", 25}, {"JOHN DOE", -4}});
        Run.Game.Dates = {c.lastSave, "JANE ROE"};
        fake::TakeLoggedLines();
        WriteDateFile(Run);
        const std::vector<std::string> logged = fake::TakeLoggedLines();

        EXPECT_EQ(*File("_TANGLO.DAT"), std::string(c.written) + "\r\nJANE ROE\r\n");
        EXPECT_EQ(fake::LifeOfLastWrite(Path("_TANGLO.DAT")), FileLife::GameData);
        EXPECT_EQ(File("_TANGLO.PLA")->size(), 8700u);
        if (c.reset) {
            EXPECT_EQ(fake::LifeOfLastWrite(Path("_TANGLO.PLA")), FileLife::GameData);
            EXPECT_EQ(Player(1).Name, EncodePlayerRecord({"JANE ROE", 0}).substr(0, 25));
            EXPECT_EQ(Player(1).Score, 25);
            // The top caller's name as the caller has it, not as its record pads it.
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find(", JANE ROE kept on top\n"), std::string::npos) << logged[0];
            for (int r = 2; r <= 300; ++r) {
                ASSERT_EQ(Player(r).Name, "EMPTY" + std::string(20, ' ')) << r;
                ASSERT_EQ(Player(r).Score, 0) << r;
            }
        } else {
            EXPECT_EQ(Player(1).Score, 10);
            EXPECT_EQ(Player(2).Score, 25);
            EXPECT_EQ(Player(3).Score, -4);
        }
    }
}

TEST_F(MonthlyResetTest, ResetForgetsEveryOtherCallersTerminal)
{
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        const FreshVisit fresh(*this);
        fake::SetClock("06-01-1995", 43200);
        PutPlayers({{"OLD CHAMP", 10}, {"JOHN DOE", 4}});
        fake::PutFile(TerminalMemoryPath, "UTF8 MARY\r\nCP437 JOHN DOE\r\n");
        Run.Game.Dates = {reset ? "05-31-1995" : "06-01-1995", ""};
        WriteDateFile(Run);
        EXPECT_EQ(TerminalMemory(),
                  reset ? "CP437 JOHN DOE\r\n" : "UTF8 MARY\r\nCP437 JOHN DOE\r\n");
    }
}

// Just after midnight on the first of a month the new month's first callers have played; the
// wall clock is then stepped back across the month end, and later forward again: the visits
// that end meanwhile free none of the new month's records.
TEST_F(MonthlyResetTest, ClockSteppedBackAcrossTheMonthEndKeepsTheRecords)
{
    fake::SetClock("02-01-1995", 300);
    PutPlayers({{"OLD CHAMP", 10}, {"JANE ROE", 25}, {"JOHN DOE", 4}});
    PutLines("_TANGLO.DAT", {"02-01-1995", "MARY SYSOP"});
    for (const double step : {-600.0, 600.0}) {
        SCOPED_TRACE(step);
        fake::StepWallClock(step);
        Run.Game.Dates = GameDates{};
        ReadDateFile(Run);
        EXPECT_THROW(LeaveDoor(Run), ProgramEnd);
        EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"02-01-1995", "MARY SYSOP"}));
        EXPECT_EQ(Player(1).Score, 10);
        EXPECT_EQ(Player(2).Score, 25);
        EXPECT_EQ(Player(3).Score, 4);
    }
}

TEST_F(MonthlyResetTest, TopScoreKeepsTheFirstOfEqualBestScores)
{
    const struct
    {
        const char* name;
        std::vector<PlayerRecord> records;
        std::string topName;
        std::int32_t topScore;
    } Cases[] = {
        {"lower record of two equal", {{"OLD", 10}, {"FIRST", 30}, {"SECOND", 30}}, "FIRST", 30},
        {"record 1 above all", {{"OLD", 40}, {"FIRST", 30}}, "OLD", 40},
        {"record 1 equal to the best", {{"OLD", 30}, {"FIRST", 30}}, "OLD", 30}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        fake::SetClock("06-01-1995", 43200);
        PutPlayers(c.records);
        Run.Game.Dates.LastSaveDate = "05-31-1995";
        MonthlyReset(Run);
        EXPECT_EQ(Player(1).Name, EncodePlayerRecord({c.topName, 0}).substr(0, 25));
        EXPECT_EQ(Player(1).Score, c.topScore);
    }
}

TEST_F(MonthlyResetTest, ASecondSaveInTheSameRunFindsNoMonthChange)
{
    fake::SetClock("06-01-1995", 43200);
    PutPlayers({{"OLD", 10}});
    Run.Game.Dates.LastSaveDate = "05-31-1995";
    WriteDateFile(Run);
    // The first save has moved the stored date to 06-01-1995. Putting JOHN DOE back with 5 points
    // shows whether the second save resets again, since that would leave record 2 with 0.
    PutPlayers({{"OLD", 10}, {"JOHN DOE", 5}});
    WriteDateFile(Run);
    EXPECT_EQ(Player(2).Score, 5);
}

// The time is up at the first line, before the start of the visit has read the date file: the
// orderly exit compares with the stored date and keeps the stored door sysop.
TEST_F(MonthlyResetTest, ExitBeforeTheDateFileIsReadUsesTheStoredDates)
{
    const struct
    {
        const char* name;
        std::optional<std::vector<std::string>> dateFile;
        bool reset;
        const char* doorSysop;
    } Cases[] = {
        {"saved this month", std::vector<std::string>{"01-02-1995", "MARY SYSOP"}, false,
         "MARY SYSOP"},
        {"saved last month", std::vector<std::string>{"12-30-1994", "MARY SYSOP"}, true,
         "MARY SYSOP"},
        {"no door sysop", std::vector<std::string>{"01-02-1995", ""}, false, ""},
        {"no date file", std::nullopt, true, ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        Run.Game.Dates = GameDates{};
        PutPlayers({{"OLD CHAMP", 10}, {"JANE ROE", 25}, {"JOHN DOE", 4}});
        if (c.dateFile) {
            PutLines("_TANGLO.DAT", *c.dateFile);
        }
        Run.Visit.VisitEndTime = VisitNow(Run.Visit) - 1;
        EXPECT_THROW(WriteLine(Run), ProgramEnd);
        EXPECT_NE(Sent().find("TIME LIMIT EXCEEDED!"), std::string::npos);
        EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"01-15-1995", c.doorSysop}));
        EXPECT_EQ(Player(2).Score, c.reset ? 0 : 25);
        EXPECT_EQ(Player(3).Score, c.reset ? 0 : 4);
        EXPECT_EQ(Player(1).Score, c.reset ? 25 : 10);
    }
}

// A player file of 10 bytes or fewer holds no game yet (a new game is on its way): there is
// no record to free, and filling it up would make it pass for a game with no levels.
TEST_F(MonthlyResetTest, PlayerFileWithoutAGameIsLeftAsItIs)
{
    for (const std::string& bytes : {std::string(), std::string(10, 'X')}) {
        SCOPED_TRACE(bytes.size());
        const FreshVisit fresh(*this);
        fake::PutFile(Path("_TANGLO.PLA"), bytes);
        Run.Game.Dates.LastSaveDate = "12-30-1994";
        MonthlyReset(Run);
        EXPECT_EQ(File("_TANGLO.PLA"), bytes);
    }
}

TEST_F(MonthlyResetTest, DateFileReadsBothLines)
{
    PutLines("_TANGLO.DAT", {"05-31-1995", "JANE ROE"});
    ReadDateFile(Run);
    EXPECT_EQ(Run.Game.Dates.LastSaveDate, "05-31-1995");
    EXPECT_EQ(Run.Game.Dates.DoorSysop, "JANE ROE");
    PutLines("_TANGLO.DAT", {"05-31-1995", ""});
    // The second read goes into the same run, so an empty line must overwrite JANE ROE and not
    // leave the earlier name standing.
    ReadDateFile(Run);
    EXPECT_EQ(Run.Game.Dates.DoorSysop, "");
}

} // namespace
