/*
 * Drives a text screen of 25 rows and 80 columns held in memory, and the drawing that turns the
 * difference between two such screens into terminal sequences. The model tests write characters
 * and read the cells, the cursor and the status back. The drawing tests pass a before and an after
 * screen and mostly compare the exact bytes. Cells are indexed from 0, while rows and columns
 * given to functions or held by the cursor count from 1, so Cells[23] is row 24.
 */
#include "platform/ScreenModel.h"

#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Expected texts often end in blanks on purpose: they show that nothing was written after the
// text, or that old characters are gone.
std::string RowStart(const ScreenModel& screen, int row, std::size_t length)
{
    return ScreenRowText(screen, row).substr(0, length);
}

} // namespace

TEST(ScreenModel, WritesInTheCurrentColourAndMovesTheCursor)
{
    ScreenModel screen;
    screen.Fore = 14;
    screen.Back = 1;
    WriteToScreen(screen, "Hi");
    EXPECT_EQ(RowStart(screen, 1, 3), "Hi ");
    EXPECT_EQ(screen.Cells[0][1], (Cell{'i', 14, 1}));
    EXPECT_EQ(screen.CursorColumn, 3);
    EXPECT_EQ(screen.CursorRow, 1);
}

TEST(ScreenModel, ControlCharactersActAsOnTheDosConsole)
{
    ScreenModel screen;
    MoveScreenCursor(screen, 5, 10);
    // A lands in column 10 and B in column 11; two backspaces lead back to column 10, where X
    // replaces A. B survives because a backspace moves the cursor without erasing.
    WriteToScreen(screen, "AB\b\bX");
    EXPECT_EQ(ScreenRowText(screen, 5).substr(9, 2), "XB");
    WriteToScreen(screen, "\r");
    EXPECT_EQ(screen.CursorColumn, 1);
    WriteToScreen(screen, "\n");
    EXPECT_EQ(screen.CursorRow, 6);
    EXPECT_EQ(screen.CursorColumn, 1);
    // A line feed keeps the column: after "ab" on row 6 the cursor is in column 3, so c lands in
    // column 3 of row 7.
    WriteToScreen(screen, "ab\nc");
    EXPECT_EQ(RowStart(screen, 7, 4), "  c ");
    // From column 4 the cursor steps left onto the c, the blank overwrites it and moves right
    // again, and the second step left ends in column 3.
    WriteToScreen(screen, "\x1d \x1d"); // rub out to the left
    EXPECT_EQ(RowStart(screen, 7, 4), "    ");
    EXPECT_EQ(screen.CursorColumn, 3);
    WriteToScreen(screen, "\x1c\x1c\x1e");
    EXPECT_EQ(screen.CursorColumn, 5);
    EXPECT_EQ(screen.CursorRow, 6);
    WriteToScreen(screen, "\x1f\x1f");
    EXPECT_EQ(screen.CursorRow, 8);
    WriteToScreen(screen, "\a");
    EXPECT_EQ(screen.CursorColumn, 5);
    EXPECT_EQ(RowStart(screen, 8, 6), "      ");
}

TEST(ScreenModel, CursorMovesStopAtTheEdges)
{
    ScreenModel screen;
    SetScreenWindow(screen, 1, 23);
    WriteToScreen(screen, "\b\x1d\x1e");
    EXPECT_EQ(screen.CursorRow, 1);
    EXPECT_EQ(screen.CursorColumn, 1);
    MoveScreenCursor(screen, 23, 80);
    // Moving down on the window's last row stops there and does not scroll, unlike a line feed.
    WriteToScreen(screen, "\x1c\x1f");
    EXPECT_EQ(screen.CursorRow, 23);
    EXPECT_EQ(screen.CursorColumn, 80);
    // Direct positioning is limited by the whole screen, not by the window of rows 1 to 23, which
    // is how the status rows can be written at all.
    MoveScreenCursor(screen, 99, -4);
    EXPECT_EQ(screen.CursorRow, 25);
    EXPECT_EQ(screen.CursorColumn, 1);
}

TEST(ScreenModel, OtherControlCharactersShowAsGlyphs)
{
    ScreenModel screen;
    // The tab is among them: it takes one cell as a glyph and does not jump to a tab stop.
    WriteToScreen(screen, "\x01\x18\x19\x09"s);
    EXPECT_EQ(RowStart(screen, 1, 4), "\x01\x18\x19\x09");
    EXPECT_EQ(screen.CursorColumn, 5);
}

TEST(ScreenModel, WrapsAfterColumn80)
{
    ScreenModel screen;
    // The 80th character leaves the cursor on column 80, and the wrap waits for the next
    // character. Wrapping at once would put the cursor on row 2 already, and a CR LF after a full
    // line would then skip a row.
    WriteToScreen(screen, std::string(80, 'a'));
    EXPECT_EQ(screen.CursorRow, 1);
    EXPECT_EQ(screen.CursorColumn, 80);
    WriteToScreen(screen, "b");
    EXPECT_EQ(RowStart(screen, 2, 2), "b ");
    EXPECT_EQ(screen.CursorColumn, 2);
    // A full line ended by CR LF leaves no empty line after it.
    MoveScreenCursor(screen, 10, 1);
    WriteToScreen(screen, std::string(80, 'c') + "\r\nd");
    EXPECT_EQ(RowStart(screen, 11, 1), "d");
}

TEST(ScreenModel, ScrollsOnlyTheTextWindow)
{
    ScreenModel screen;
    MoveScreenCursor(screen, 24, 1);
    WriteToScreen(screen, "STATUS");
    // Setting the window also moves the cursor, here from row 24 to row 1, so the text that
    // follows starts at the top.
    SetScreenWindow(screen, 1, 23);
    EXPECT_EQ(screen.CursorRow, 1);
    WriteToScreen(screen, "first\r\n");
    // "first" fills row 1 and the loop fills rows 2 to 23. The line feed of the last pass, on row
    // 23, scrolls once: "first" is lost, and row 23 becomes blank.
    for (int row = 2; row <= 23; ++row) {
        WriteToScreen(screen, "line\r\n");
    }
    EXPECT_EQ(screen.CursorRow, 23);
    EXPECT_EQ(RowStart(screen, 1, 5), "line ");
    EXPECT_EQ(RowStart(screen, 22, 5), "line ");
    EXPECT_EQ(RowStart(screen, 23, 5), "     ");
    EXPECT_EQ(RowStart(screen, 24, 6), "STATUS");
    MoveScreenCursor(screen, 23, 79);
    // x and y take columns 79 and 80 of the bottom row; z has to wrap, which scrolls them up to
    // row 22.
    WriteToScreen(screen, "xyz");
    EXPECT_EQ(ScreenRowText(screen, 22).substr(78), "xy");
    EXPECT_EQ(RowStart(screen, 23, 2), "z ");
    EXPECT_EQ(RowStart(screen, 24, 6), "STATUS");
}

TEST(ScreenModel, FormFeedClearsTheWindowInTheCurrentColour)
{
    ScreenModel screen;
    WriteToScreen(screen, "top");
    MoveScreenCursor(screen, 24, 1);
    WriteToScreen(screen, "STATUS");
    SetScreenWindow(screen, 1, 23);
    // The colour must be set before the form feed, since the cleared cells take the current
    // background.
    screen.Back = 4;
    WriteToScreen(screen, "\x0c");
    EXPECT_EQ(RowStart(screen, 1, 3), "   ");
    EXPECT_EQ(screen.Cells[22][79].Back, 4);
    EXPECT_EQ(RowStart(screen, 24, 6), "STATUS");
    EXPECT_EQ(screen.Cells[23][79].Back, 0);
    EXPECT_EQ(screen.CursorRow, 1);
    EXPECT_EQ(screen.CursorColumn, 1);
}

TEST(RenderScreenChanges, NothingChangedDrawsNothing)
{
    ScreenModel screen;
    EXPECT_EQ(RenderScreenChanges(screen, screen, false, {}, TerminalColours::Sixteen), "");
}

TEST(RenderScreenChanges, AChangedCellIsACursorMoveAColourAndItsCharacter)
{
    ScreenModel before;
    ScreenModel after = before;
    // Cells[2][4] is row 3, column 5. Character 201 is sent as the UTF-8 box corner, colour 12
    // becomes 91 and background 1 becomes 44. The x beside it needs neither a move nor a colour,
    // whereas y on the next row needs both. The cursor's own position is sent last.
    after.Cells[2][4] = Cell{201, 12, 1}; // light red on blue
    after.Cells[2][5] = Cell{'x', 12, 1};
    after.Cells[3][0] = Cell{'y', 7, 0};
    after.CursorRow = 10;
    after.CursorColumn = 20;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}, TerminalColours::Sixteen),
              "\x1b[3;5H\x1b[0;91;44m╔x\x1b[4;1H\x1b[0;37;40my\x1b[10;20H");
}

TEST(RenderScreenChanges, CursorVisibilityAndMoves)
{
    ScreenModel before;
    ScreenModel after = before;
    after.CursorVisible = false;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}, TerminalColours::Sixteen), "\x1b[?25l");
    after = before;
    after.CursorRow = 25;
    after.CursorColumn = 80;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}, TerminalColours::Sixteen),
              "\x1b[25;80H");
}

TEST(RenderScreenChanges, ABellWrittenRingsTheTerminalOnce)
{
    ScreenModel before;
    ScreenModel after = before;
    WriteToScreen(after, "\a\a");
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}, TerminalColours::Sixteen), "\a");
    // The bell is remembered in the model, so once the after screen serves as the before screen
    // too, it does not ring again.
    EXPECT_EQ(RenderScreenChanges(after, after, false, {}, TerminalColours::Sixteen), "");
}

TEST(RenderScreenChanges, FullDrawClearsAndDrawsEveryCell)
{
    ScreenModel screen;
    screen.Cells[24][79] = Cell{'Z', 3, 0};
    // Both screens are the same, so everything drawn here comes from the full flag. The empty size
    // still gives all 25 rows.
    const std::string out = RenderScreenChanges(screen, screen, true, {}, TerminalColours::Sixteen);
    // The cursor's row (the first) comes last, then the cursor.
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J\x1b[2;1H\x1b[0;37;40m", 0), 0u);
    EXPECT_NE(out.find("\x1b[0;36;40mZ\x1b[1;1H\x1b[0;37;40m" + std::string(80, ' ') +
                       "\x1b[1;1H\x1b[?25h"),
              std::string::npos);
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos);
    }
}

TEST(RenderScreenChanges, ColoursFitTheTerminal)
{
    struct Case
    {
        TerminalColours Colours;
        std::string Drawn; // a bright white cell on blue, then a grey one on black
    };
    // Each colour sequence starts with a reset, so bold or reverse from the first cell does not
    // carry over to the second. With eight colours, bold stands in for brightness: 97 becomes
    // 1;37.
    const Case cases[] = {
        {TerminalColours::Sixteen, "\x1b[0;97;44mA\x1b[0;37;40mb"},
        {TerminalColours::Eight, "\x1b[0;1;37;44mA\x1b[0;37;40mb"},
        {TerminalColours::Reverse, "\x1b[0;7mA\x1b[0mb"},
        {TerminalColours::None, "Ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Drawn);
        ScreenModel before;
        ScreenModel after = before;
        after.Cells[0][0] = Cell{'A', BrightWhite, Blue};
        after.Cells[0][1] = Cell{'b', LightGrey, Black};
        EXPECT_EQ(RenderScreenChanges(before, after, false, {}, c.Colours),
                  "\x1b[1;1H" + c.Drawn + "\x1b[1;1H");
    }
}

TEST(ScreenModel, StatusIsForgottenWhenItsRowsAreClearedScrolledOrWrittenOn)
{
    struct Case
    {
        std::string What;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*Change)(ScreenModel&);
        bool Kept;
    };
    const Case cases[] = {
        {"the window above cleared", [](ScreenModel& s) { ClearScreenWindow(s); }, true},
        {"the window above scrolled",
         [](ScreenModel& s) {
             MoveScreenCursor(s, 23, 1);
             WriteToScreen(s, "\n");
         },
         true},
        {"written on above them",
         [](ScreenModel& s) {
             MoveScreenCursor(s, 23, 1);
             WriteToScreen(s, "x");
         },
         true},
        {"written on",
         [](ScreenModel& s) {
             // Row 25 is the second status row; writing on it forgets the whole status, name
             // included, and not just that row.
             MoveScreenCursor(s, 25, 2);
             WriteToScreen(s, "Watching");
         },
         false},
        {"the whole screen cleared",
         [](ScreenModel& s) {
             SetScreenWindow(s, 1, 25);
             ClearScreenWindow(s);
         },
         false},
        {"the whole screen scrolled",
         [](ScreenModel& s) {
             // The window has to reach row 25 first, otherwise the line feed would not scroll the
             // status rows.
             SetScreenWindow(s, 1, 25);
             MoveScreenCursor(s, 25, 1);
             WriteToScreen(s, "\n");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScreenModel screen;
        // With the window ending at row 23, the status begins on row 24. A FirstRow of 0 means
        // that no status is held.
        SetScreenWindow(screen, 1, 23);
        SetScreenStatus(screen, "JOHN DOE", "59", "19200");
        EXPECT_EQ(screen.Status.FirstRow, 24);
        c.Change(screen);
        EXPECT_EQ(screen.Status.FirstRow, c.Kept ? 24 : 0);
        EXPECT_EQ(screen.Status.Name, c.Kept ? "JOHN DOE" : "");
    }
}
