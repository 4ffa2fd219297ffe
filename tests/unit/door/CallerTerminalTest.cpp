// The caller's terminal: the question about its code page at the start of a visit, and the keys
// that come in meanwhile.
#include "door/terminal/CallerTerminal.h"

#include <string>

#include "door/Dialogue.h"
#include "door/DoorFixture.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Environment.h"
#include "platform/Failures.h"

namespace {

class CallerTerminalTest : public DoorFixture
{};

const std::string Question = "\r\x1b[6n\xc3\xa9\x1b[6n";
const std::string Cleared = "\r\x1b[K";

// The two cursor position reports of a terminal whose cursor started in column 1 of row 5 and
// moved on by the columns given.
std::string Answer(int columns)
{
    return "\x1b[5;1R\x1b[5;" + std::to_string(1 + columns) + "R";
}

std::string CharsetLeft()
{
    return EnvironmentValue("TANGLO_CHARSET1").value_or("(unset)");
}

TEST_F(CallerTerminalTest, AnsiCallersTerminalIsAskedOnce)
{
    const struct
    {
        const char* terminal;
        std::vector<std::string> answer;
        LineCharset charset;
        const char* left;
    } Cases[] = {
        {"UTF-8 terminal (xterm, PuTTY)", {Answer(1)}, LineCharset::Utf8, "utf8"},
        {"code page 437 terminal (SyncTERM)", {Answer(2)}, LineCharset::Cp437, "cp437"},
        {"answer split across reads",
         {"\x1b[5;", "1R\x1b", "[5;2", "R"},
         LineCharset::Utf8,
         "utf8"},
        {"the cursor wrapped to the next row",
         {"\x1b[5;80R\x1b[6;1R"},
         LineCharset::Cp437,
         "cp437"},
        {"only one report", {"\x1b[5;1R"}, LineCharset::Cp437, "cp437"},
        {"no answer", {}, LineCharset::Cp437, "cp437"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.terminal);
        StartFreshCase();
        for (const std::string& part : c.answer) {
            fake::TypeCallerBytes(part);
        }
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_EQ(CurrentLineCharset(), c.charset);
        EXPECT_EQ(Sent(), Question + Cleared);
        EXPECT_EQ(CharsetLeft(), c.left);
        // The answer never reaches the game as keys.
        fake::TypeCallerBytes("q");
        EXPECT_EQ(ReadKey(Run, ""), "Q");
    }
}

TEST_F(CallerTerminalTest, NoAnswerWaitsTwoSeconds)
{
    const double start = VisitNow(Run.Visit);
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_GE(VisitNow(Run.Visit) - start, 2);
    EXPECT_LT(VisitNow(Run.Visit) - start, 2.1);
    // An answer that comes later still types nothing.
    fake::TypeCallerBytes(Answer(1) + "y");
    EXPECT_EQ(ReadKey(Run, ""), "Y");
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
}

TEST_F(CallerTerminalTest, NoAnswerWaitsTwoSecondsWhateverTheWallClockDoes)
{
    for (const double step : WallClockSteps) {
        SCOPED_TRACE(step);
        StartFreshCase();
        const double start = SteadySeconds();
        StepWallClockAtNextWait(step);
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_NEAR(SteadySeconds() - start, 2, 0.1);
        EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    }
}

TEST_F(CallerTerminalTest, KeysTypedDuringTheQuestionAreKept)
{
    fake::TypeCallerBytes("s");
    fake::TypeCallerBytes("\x1b[5;1R1");
    // A UTF-8 character typed before the answer told that the terminal speaks UTF-8.
    fake::TypeCallerBytes("\xc3\xa9\x1b[5;2R\x1b[B");
    fake::PressLocalKey("v");
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
    EXPECT_EQ(ReadKey(Run, ""), "V");
    EXPECT_EQ(ReadKey(Run, ""), "S");
    EXPECT_EQ(ReadKey(Run, ""), "1");
    EXPECT_EQ(ReadKey(Run, ""), "\x82");
    EXPECT_EQ(ReadKey(Run, "", true), "D");
}

TEST_F(CallerTerminalTest, PasteDuringTheQuestionEndsTheAsking)
{
    const double start = VisitNow(Run.Visit);
    fake::TypeCallerBytes(std::string(5000, 'a'));
    fake::TypeCallerBytes(Answer(1));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_LT(VisitNow(Run.Visit) - start, 0.1);
    fake::TypeCallerBytes("\r");
    EXPECT_EQ(ReadLine(Run, ""), std::string(255, 'A'));
    EXPECT_EQ(CountOf(Sent(), "A"), 5000);
}

TEST_F(CallerTerminalTest, SettingChoosesWithoutAsking)
{
    const struct
    {
        const char* setting;
        bool ansi;
        LineCharset charset;
        const char* left;
    } Cases[] = {
        {"utf8", true, LineCharset::Utf8, "utf8"},
        {"UTF-8", false, LineCharset::Utf8, "utf8"},
        {"cp437", true, LineCharset::Cp437, "cp437"},
        {"CP437", false, LineCharset::Cp437, "cp437"},
        // A plain-text caller is never asked (no escape character ever goes to them).
        {"auto", false, LineCharset::Cp437, "cp437"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.setting);
        StartFreshCase();
        fake::SetEnvironment("TANGLO_CHARSET1", std::string(c.setting));
        if (!c.ansi) {
            UsePlainColours(Run.Output);
        }
        fake::TypeCallerBytes(Answer(1));
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_EQ(CurrentLineCharset(), c.charset);
        EXPECT_EQ(Sent(), "");
        EXPECT_EQ(CharsetLeft(), c.left);
    }
}

TEST_F(CallerTerminalTest, SettingOfTheCallersPort)
{
    Run.Visit.ComPort = 2;
    fake::SetEnvironment("TANGLO_CHARSET1", std::string("utf8"));
    fake::SetEnvironment("TANGLO_CHARSET2", std::string("cp437"));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(EnvironmentValue("TANGLO_CHARSET1"), "utf8");
}

TEST_F(CallerTerminalTest, LocalVisitHasNoCallersTerminal)
{
    UseLocalMode();
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(CharsetLeft(), "(unset)");
}

TEST_F(CallerTerminalTest, HangupDuringTheQuestionEndsTheVisit)
{
    fake::RaiseHangupSignal();
    EXPECT_THROW(ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit), CarrierDropped);
}

TEST_F(CallerTerminalTest, Utf8CallerReceivesEveryCharacterInUtf8)
{
    fake::TypeCallerBytes(Answer(1));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    Sent();
    WriteColoured(Run.Output, Run.Visit, std::string(3, '\xcd') + "\xdb\xdf \x82" + "\x1a",
                  Colour::Yellow);
    EXPECT_EQ(Sent(), Esc("[1;33;40m") + "═══█▀ é\x1a");
    EXPECT_EQ(RowFrom(1, 1, 8), "\xcd\xcd\xcd\xdb\xdf \x82\x1a");
}

} // namespace
