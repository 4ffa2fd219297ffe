// The sysop's status bar, the minutes left, the minute keys and the time limit.
#include "door/terminal/StatusBar.h"

#include <string>
#include <vector>

#include "door/Dialogue.h"
#include "door/DoorEvents.h"
#include "door/DoorFixture.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"
#include "platform/ScreenFit.h"

namespace {

class StatusBarTest : public DoorFixture
{
  protected:
    void SecondsLeft(double seconds)
    {
        Run.Visit.VisitEndTime = VisitNow(Run.Visit) + seconds;
    }
};

TEST_F(StatusBarTest, BarShowsTheVisit)
{
    SecondsLeft(2599);
    DrawStatusLine(Run);

    EXPECT_EQ(RowFrom(24, 2, 8), "JOHN DOE");
    // "TANGLO v8.20" has 12 characters: INT((79 - 12) / 2) = 33.
    EXPECT_EQ(RowFrom(24, 32, 14), " TANGLO v8.20 ");
    EXPECT_EQ(RowFrom(24, 57, 5), "38400");
    EXPECT_EQ(RowFrom(24, 66, 15), " 43  Minutes   ");
    EXPECT_EQ(RowFrom(25, 1, 17), " [F10]=Force Off ");
    EXPECT_EQ(RowFrom(25, 60, 21), "Time: [F7]=\x18  [F8]=\x19 ");
    const std::string noticeField = RowFrom(25, 20, 38);
    ASSERT_NE(noticeField, std::string(38, ' '));
    const int noticeEnd = 20 + static_cast<int>(noticeField.find_last_not_of(' '));
    for (int row = 24; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            const bool notice = row == 25 && column >= 20 && column <= noticeEnd;
            EXPECT_EQ(CellAt(row, column).Fore, notice ? 14 : 15);
            EXPECT_EQ(CellAt(row, column).Back, 1);
        }
    }
    // The notice ends by column 57 and leaves blanks before the time keys.
    EXPECT_EQ(RowFrom(25, 58, 2), "  ");

    // The caller gets one line of blanks and nothing of the bar.
    EXPECT_EQ(Sent(), Esc("[1;37;40m") + std::string(79, ' ') + "\r\n");
    EXPECT_EQ(LocalCursorRow(), 1);
    EXPECT_EQ(LocalCursorColumn(), 1);
    EXPECT_TRUE(LocalScreen().CursorVisible);
    EXPECT_EQ(LocalScreen().WindowBottom, 23);
}

TEST_F(StatusBarTest, LongNamePushesTheCentreText)
{
    Run.Visit.CallerName = std::string(40, 'N');
    DrawStatusLine(Run);
    // The name ends at column 41, the cursor after it is at 42: the centre starts at 43.
    EXPECT_EQ(RowFrom(24, 41, 3), "N T");
    EXPECT_EQ(RowFrom(24, 43, 12), "TANGLO v8.20");
}

TEST_F(StatusBarTest, OverlongNameStaysOnItsRow)
{
    Run.Visit.CallerName = std::string(100, 'N');
    DrawStatusLine(Run);
    EXPECT_EQ(RowFrom(24, 57, 5), "38400");
    EXPECT_EQ(RowFrom(24, 66, 13), " 60  Minutes ");
    EXPECT_EQ(RowFrom(25, 2, 15), "[F10]=Force Off");
}

TEST_F(StatusBarTest, MinutesLeftRoundDown)
{
    const struct
    {
        double seconds;
        long minutes;
        const char* shown;
    } Cases[] = {{2599, 43, " 43"}, {59, 0, " 0"}, {60, 1, " 1"}, {-1, -1, "-1"}, {-61, -2, "-2"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.seconds);
        SecondsLeft(c.seconds);
        EXPECT_EQ(MinutesLeft(Run.Visit), c.minutes);
        ShowMinutesLeft(Run.Visit);
        EXPECT_EQ(
            RowFrom(24, 64, 16),
            ("  " + std::string(c.shown) + "  Minutes " + std::string(16, ' ')).substr(0, 16));
    }
}

TEST_F(StatusBarTest, RewrittenMinutesKeepTheWordWhateverTheDigits)
{
    const struct
    {
        double drawnWith;
        double rewrittenWith;
        const char* shown;
    } Cases[] = {{300, 300, "   5  Minutes   "},
                 {300, 660, "   11  Minutes  "},
                 {7200, 300, "   5  Minutes   "},
                 {7200, 6000, "   100  Minutes "}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.shown);
        SecondsLeft(c.drawnWith);
        DrawStatusLine(Run);
        SecondsLeft(c.rewrittenWith);
        ShowMinutesLeft(Run.Visit);
        EXPECT_EQ(RowFrom(24, 64, 16), c.shown);
    }
}

TEST_F(StatusBarTest, MinutesFollowTheClockWhileTheCallerIsIdle)
{
    const struct
    {
        const char* mode;
        bool local;
        // The minutes on the bar at each wait for the key, which comes at the fourth.
        std::vector<std::string> bars;
    } Cases[] = {
        // 59 minutes and 59.5 seconds left: one wake-up at the start of each minute, no other.
        {"caller's visit", false, {" 59 ", " 58 ", " 57 ", " 56 "}},
        // The sysop at the local keyboard: the wait has no deadline, the bar is drawn at prompts.
        {"local visit", true, {" 59 "}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.mode);
        const fake::FreshCase fresh([this] { SetUp(); });
        if (c.local) {
            UseLocalMode();
        }
        SecondsLeft(3599.5);
        DrawStatusLine(Run);
        const double start = VisitNow(Run.Visit);
        std::vector<std::string> bars;
        fake::BeforeEachWait([&bars, &c] {
            bars.push_back(RowFrom(24, 66, 4));
            if (bars.size() == c.bars.size()) {
                if (c.local) {
                    fake::PressLocalKey("x");
                } else {
                    fake::TypeCallerBytes("x");
                }
            }
        });
        EXPECT_EQ(ReadKey(Run, ""), "X");
        fake::BeforeEachWait({});
        EXPECT_EQ(bars, c.bars);
        EXPECT_NEAR(VisitNow(Run.Visit) - start, c.local ? 0 : 179.5, 0.1);
    }
}

TEST_F(StatusBarTest, MinutesKeysHaveNoLimits)
{
    SecondsLeft(2599);
    DrawStatusLine(Run);
    for (int i = 0; i < 44; ++i) {
        fake::PressSysopKey(SysopKey::SubtractMinute);
    }
    HandlePendingEvents(Run);
    EXPECT_EQ(RowFrom(24, 64, 15), "  -1  Minutes  ");
    // 41 seconds past the limit: the next line ends the visit.
    Sent();
    EXPECT_THROW(WriteLine(Run, "NEXT"), ProgramEnd);
    EXPECT_EQ(CountOf(Sent(), "TIME LIMIT EXCEEDED!"), 1);

    StartFreshCase();
    SecondsLeft(9600);
    DrawStatusLine(Run);
    EXPECT_EQ(RowFrom(24, 66, 4), " 160");
    fake::PressSysopKey(SysopKey::AddMinute);
    HandlePendingEvents(Run);
    EXPECT_EQ(RowFrom(24, 66, 4), " 161");
}

TEST_F(StatusBarTest, ANarrowTerminalShowsTheNameTheMinutesAndTheRate)
{
    const auto compact = [] {
        return ScreenRowText(FitScreen(LocalScreen(), {12, 40}), 11).substr(0, 40);
    };
    SecondsLeft(2599);
    DrawStatusLine(Run);
    EXPECT_EQ(compact(), " JOHN DOE" + std::string(12, ' ') + "38400  43  Minutes ");
    // F7 and the minutes rewritten show there too; a long name keeps the minutes and the rate.
    fake::PressSysopKey(SysopKey::AddMinute);
    HandlePendingEvents(Run);
    EXPECT_EQ(compact(), " JOHN DOE" + std::string(12, ' ') + "38400  44  Minutes ");
    Run.Visit.CallerName = std::string(40, 'N');
    DrawStatusLine(Run);
    EXPECT_EQ(compact(), std::string(30, 'N') + " 38400 44m");
    // The screen cleared for the way out has no status rows any more.
    SetTextWindow(1, 25);
    ClearTextWindow();
    EXPECT_EQ(LocalScreen().Status.FirstRow, 0);
    EXPECT_EQ(compact(), std::string(40, ' '));
}

TEST_F(StatusBarTest, MinutesRewriteKeepsTheCursorAndWindow)
{
    MoveLocalCursor(7, 12);
    SetLocalColour(14, 1);
    ShowMinutesLeft(Run.Visit);
    EXPECT_EQ(LocalCursorRow(), 7);
    EXPECT_EQ(LocalCursorColumn(), 12);
    EXPECT_EQ(LocalScreen().WindowTop, 1);
    EXPECT_EQ(LocalScreen().WindowBottom, 23);
    EXPECT_EQ(LocalScreen().Fore, 15);
    EXPECT_EQ(LocalScreen().Back, 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(StatusBarTest, TimeLimitEndsALongPageOnce)
{
    SecondsLeft(30);
    Run.ListingMode = Listing::Nonstop;
    const double before = fake::SecondsSlept();
    int written = 0;
    try {
        for (; written < 100; ++written) {
            WriteLine(Run, "LINE");
            fake::AdvanceClock(1);
        }
    } catch (const ProgramEnd&) {
    }
    const std::string sent = Sent();
    EXPECT_EQ(written, 31);
    EXPECT_EQ(CountOf(sent, "TIME LIMIT EXCEEDED!"), 1);
    EXPECT_NE(sent.find(Esc("[1;31;40m") + "TIME LIMIT EXCEEDED!\r\n"), std::string::npos);
    EXPECT_NE(sent.find("Closing Door and Returning you to "), std::string::npos);
    EXPECT_GE(fake::SecondsSlept() - before, 4);
}

// The wall clock steps while the caller plays: the minutes shown stay, and the time runs out
// when it is used up, not before nor after.
TEST_F(StatusBarTest, WallClockStepMovesNeitherTheMinutesNorTheLimit)
{
    for (const double step : WallClockSteps) {
        SCOPED_TRACE(step);
        StartFreshCase();
        // A player file for the monthly reset of the way out after a step into another month.
        fake::PutFile("C:\\GAME\\_TANGLO.PLA", std::string(8700, '\0'));
        SecondsLeft(600);
        Run.ListingMode = Listing::Nonstop;
        fake::StepWallClock(step);
        EXPECT_EQ(MinutesLeft(Run.Visit), 10);
        int written = 0;
        try {
            for (; written < 1000; ++written) {
                WriteLine(Run, "LINE");
                fake::AdvanceClock(1);
            }
        } catch (const ProgramEnd&) {
        }
        EXPECT_EQ(written, 601);
        EXPECT_EQ(CountOf(Sent(), "TIME LIMIT EXCEEDED!"), 1);
    }
}

TEST_F(StatusBarTest, TimeIsKeptAcrossMidnight)
{
    // The midnights of 2038-01-19 and after: past the end of a 32-bit clock.
    for (const char* date : {"01-15-1995", "01-18-2038", "01-19-2038", "06-15-2040"}) {
        SCOPED_TRACE(date);
        StartFreshCase();
        fake::SetClock(date, 86400 - 60);
        StartVisitClock(Run.Visit);
        Run.Visit.VisitEndTime = TimeOfDay() + 600;
        fake::AdvanceClock(120);
        EXPECT_EQ(TimeOfDay(), 60);
        EXPECT_EQ(MinutesLeft(Run.Visit), 8);
        fake::AdvanceClock(481);
        EXPECT_THROW(WriteLine(Run, "LATE"), ProgramEnd);
        EXPECT_EQ(CountOf(Sent(), "TIME LIMIT EXCEEDED!"), 1);
    }
}

} // namespace
