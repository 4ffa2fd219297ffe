// The page pause and its listing modes, and the Enter pause.
#include "door/Pauses.h"

#include <string>

#include "door/Dialogue.h"
#include "door/DoorFixture.h"
#include "door/terminal/CallerOutput.h"

namespace {

// Feeds typed bytes to MorePrompt, PressEnter and WriteLine, then compares the exact bytes sent,
// the local screen and the line count kept in Run.Output. WriteLine fills pages of 22 lines, and
// Run.ListingMode decides whether a full page asks. Keys are queued before the call that reads
// them. Sent() yields what was sent since its last use, so the loops check one case at a time.
class PausesTest : public DoorFixture
{};

// Steps back, overwrites with a blank and steps back again, once per character; a count of zero
// gives an empty string.
std::string RubOuts(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\x08 \x08";
    }
    return text;
}

TEST_F(PausesTest, MorePromptAnswers)
{
    const std::string white = Esc("[1;37;40m");
    const std::string yellow = Esc("[1;33;40m");
    const std::string prompt = "\r\n" + white + "More: [" + yellow + "N" + white + "]onstop, [" +
                               yellow + "S" + white + "]top, [" + yellow + "ENTER" + white + "]? ";
    const struct
    {
        const char* name;
        std::string typed;
        Listing mode;
        // The prompt is rubbed out with 40 strokes; an echoed letter adds one, hence 41. Ignored
        // keys are not echoed and add none.
        std::string answer;
    } Cases[] = {
        {"n gives Nonstop", "n", Listing::Nonstop, "N" + RubOuts(41)},
        {"S gives Stopped", "S", Listing::Stopped, "S" + RubOuts(41)},
        {"Enter keeps Paged", "\r", Listing::Paged, RubOuts(40)},
        {"other keys are ignored", "Qx\r", Listing::Paged, RubOuts(40)},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        Run.ListingMode = Listing::Paged;
        // A count other than 0 makes the reset checked below visible.
        Run.Output.LinesOnPage = 22;
        fake::TypeCallerBytes(c.typed);
        MorePrompt(Run);
        EXPECT_EQ(Sent(), prompt + c.answer + Esc("[A"));
        EXPECT_EQ(Run.ListingMode, c.mode);
        EXPECT_EQ(Run.Output.LinesOnPage, 0);
    }
}

TEST_F(PausesTest, MorePromptLeavesTheCursorOnTheBlankLine)
{
    MoveLocalCursor(10, 1);
    fake::TypeCallerBytes("\r");
    MorePrompt(Run);
    // Row 10 is the blank line, row 11 the rubbed-out prompt; the answer's local line end went
    // on to row 12, and the cursor comes back to the prompt's row.
    EXPECT_EQ(LocalCursorRow(), 11);
    EXPECT_EQ(LocalCursorColumn(), 1);
    EXPECT_EQ(Row(11), std::string(80, ' '));
}

TEST_F(PausesTest, PlainCallerGetsNoCursorUp)
{
    UsePlainColours(Run.Output);
    fake::TypeCallerBytes("\r");
    MorePrompt(Run);
    const std::string sent = Sent();
    EXPECT_EQ(sent, "\r\nMore: [N]onstop, [S]top, [ENTER]? " + RubOuts(40));
}

TEST_F(PausesTest, NonstopPageResetsTheCountWithoutOutput)
{
    Run.ListingMode = Listing::Nonstop;
    for (int i = 0; i < 22; ++i) {
        WriteLine(Run, "X");
    }
    EXPECT_EQ(Run.Output.LinesOnPage, 0);
    EXPECT_EQ(Sent().find("More"), std::string::npos);
}

TEST_F(PausesTest, NonstopLastsUntilACallerSetsPaged)
{
    fake::TypeCallerBytes("N");
    for (int i = 0; i < 70; ++i) {
        WriteLine(Run, "X");
    }
    EXPECT_EQ(CountOf(Sent(), "More: ["), 1);
    Run.ListingMode = Listing::Paged;
    fake::TypeCallerBytes("\r");
    // The 70 lines left 70 - 66 = 4 on the page, so the 18th line here fills it and the last 4
    // start another: one prompt.
    for (int i = 0; i < 22; ++i) {
        WriteLine(Run, "X");
    }
    EXPECT_EQ(CountOf(Sent(), "More: ["), 1);
}

TEST_F(PausesTest, StoppedStillPausesAtTheNextPage)
{
    // The first page takes the "s", the second the Enter, which leaves the mode at Stopped.
    fake::TypeCallerBytes("s");
    fake::TypeCallerBytes("\r");
    for (int i = 0; i < 44; ++i) {
        WriteLine(Run, "X");
    }
    EXPECT_EQ(CountOf(Sent(), "More: ["), 2);
    EXPECT_EQ(Run.ListingMode, Listing::Stopped);
}

TEST_F(PausesTest, PressEnter)
{
    const std::string white = Esc("[1;37;40m");
    const std::string red = Esc("[1;31;40m");
    const std::string pause = red + "* " + white + "Press [" + Esc("[1;34;40m") + "ENTER" + white +
                              "] to Proceed " + red + "*";
    const struct
    {
        int indent;
        std::string before;
    } Cases[] = {{0, ""}, {3, Esc("[0;37;40m") + "   "}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.indent);
        // One line short of a full page: the pause's own line ends must not bring up the page
        // prompt.
        Run.Output.LinesOnPage = 21;
        fake::TypeCallerBytes("QX");
        fake::TypeCallerBytes("\r");
        PressEnter(Run, c.indent);
        EXPECT_EQ(Sent(), "\r\n\r\n" + c.before + pause + "\r\n");
        EXPECT_EQ(Run.Output.LinesOnPage, 1);
    }
}

TEST_F(PausesTest, PressEnterStartsAtColumnOne)
{
    fake::TypeCallerBytes("\r");
    PressEnter(Run, 0);
    // Two line ends lead from row 1 to row 3; the text has 28 characters and a blank follows.
    EXPECT_EQ(RowFrom(3, 1, 29), "* Press [ENTER] to Proceed * ");
}

} // namespace
