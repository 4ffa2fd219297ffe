#include "platform/ScreenModel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

std::string RowStart(const ScreenModel& screen, int row, std::size_t length)
{
    return ScreenRowText(screen, row).substr(0, length);
}

// A terminal of the given size that takes what the drawing sends: cursor positions, SGR and
// mode sequences, and characters (UTF-8), with line wrapping off as the full drawing sets it.
// It notes every character that would land outside it.
struct SmallTerminal
{
    SmallTerminal(int rows, int columns)
        : Rows(rows), Columns(columns),
          Text(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), '.'))
    {}

    void Take(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes[at] == '\x1b') {
                const std::size_t end = bytes.find_first_of("HJmhl", at);
                const std::string sequence = bytes.substr(at + 2, end - at - 2);
                if (bytes[end] == 'H') {
                    const std::size_t semicolon = sequence.find(';');
                    Row = semicolon == std::string::npos ? 1 : std::stoi(sequence);
                    Column = semicolon == std::string::npos
                                 ? 1
                                 : std::stoi(sequence.substr(semicolon + 1));
                    Outside += Row > Rows || Column > Columns ? 1 : 0;
                }
                at = end + 1;
                continue;
            }
            if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) {
                if (Row > Rows || Column > Columns) {
                    ++Outside;
                } else {
                    // A character of several bytes stands here as '#'.
                    Text[static_cast<std::size_t>(Row - 1)][static_cast<std::size_t>(Column - 1)] =
                        static_cast<unsigned char>(bytes[at]) < 0x80 ? bytes[at] : '#';
                    Column = std::min(Column + 1, Columns + 1);
                }
            }
            ++at;
        }
    }

    int Rows;
    int Columns;
    int Row = 1;
    int Column = 1;
    int Outside = 0; // characters and cursor positions past the last row or column
    std::vector<std::string> Text;
};

// A screen with text at its corners and a status bar on rows 24 and 25.
ScreenModel CornersAndStatusBar()
{
    ScreenModel screen;
    MoveScreenCursor(screen, 1, 1);
    WriteToScreen(screen, "TOP");
    MoveScreenCursor(screen, 23, 78);
    WriteToScreen(screen, "END");
    MoveScreenCursor(screen, 24, 2);
    WriteToScreen(screen, "JOHN DOE");
    MoveScreenCursor(screen, 25, 60);
    WriteToScreen(screen, "Time: [F7]");
    MoveScreenCursor(screen, 25, 80);
    WriteToScreen(screen, "Z");
    MoveScreenCursor(screen, 23, 1);
    return screen;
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
    WriteToScreen(screen, "AB\b\bX");
    EXPECT_EQ(ScreenRowText(screen, 5).substr(9, 2), "XB");
    WriteToScreen(screen, "\r");
    EXPECT_EQ(screen.CursorColumn, 1);
    WriteToScreen(screen, "\n");
    EXPECT_EQ(screen.CursorRow, 6);
    EXPECT_EQ(screen.CursorColumn, 1);
    WriteToScreen(screen, "ab\nc");
    EXPECT_EQ(RowStart(screen, 7, 4), "  c ");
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
    WriteToScreen(screen, "\x1c\x1f");
    EXPECT_EQ(screen.CursorRow, 23);
    EXPECT_EQ(screen.CursorColumn, 80);
    MoveScreenCursor(screen, 99, -4);
    EXPECT_EQ(screen.CursorRow, 25);
    EXPECT_EQ(screen.CursorColumn, 1);
}

TEST(ScreenModel, OtherControlCharactersShowAsGlyphs)
{
    ScreenModel screen;
    WriteToScreen(screen, "\x01\x18\x19\x09"s);
    EXPECT_EQ(RowStart(screen, 1, 4), "\x01\x18\x19\x09");
    EXPECT_EQ(screen.CursorColumn, 5);
}

TEST(ScreenModel, WrapsAfterColumn80)
{
    ScreenModel screen;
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
    SetScreenWindow(screen, 1, 23);
    EXPECT_EQ(screen.CursorRow, 1);
    WriteToScreen(screen, "first\r\n");
    for (int row = 2; row <= 23; ++row) {
        WriteToScreen(screen, "line\r\n");
    }
    EXPECT_EQ(screen.CursorRow, 23);
    EXPECT_EQ(RowStart(screen, 1, 5), "line ");
    EXPECT_EQ(RowStart(screen, 22, 5), "line ");
    EXPECT_EQ(RowStart(screen, 23, 5), "     ");
    EXPECT_EQ(RowStart(screen, 24, 6), "STATUS");
    MoveScreenCursor(screen, 23, 79);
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
    EXPECT_EQ(RenderScreenChanges(screen, screen, false, {}), "");
}

TEST(RenderScreenChanges, AChangedCellIsACursorMoveAColourAndItsCharacter)
{
    ScreenModel before;
    ScreenModel after = before;
    after.Cells[2][4] = Cell{201, 12, 1}; // light red on blue
    after.Cells[2][5] = Cell{'x', 12, 1};
    after.Cells[3][0] = Cell{'y', 7, 0};
    after.CursorRow = 10;
    after.CursorColumn = 20;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}),
              "\x1b[3;5H\x1b[0;91;44m╔x\x1b[4;1H\x1b[0;37;40my\x1b[10;20H");
}

TEST(RenderScreenChanges, CursorVisibilityAndMoves)
{
    ScreenModel before;
    ScreenModel after = before;
    after.CursorVisible = false;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}), "\x1b[?25l");
    after = before;
    after.CursorRow = 25;
    after.CursorColumn = 80;
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}), "\x1b[25;80H");
}

TEST(RenderScreenChanges, ABellWrittenRingsTheTerminalOnce)
{
    ScreenModel before;
    ScreenModel after = before;
    WriteToScreen(after, "\a\a");
    EXPECT_EQ(RenderScreenChanges(before, after, false, {}), "\a");
    EXPECT_EQ(RenderScreenChanges(after, after, false, {}), "");
}

TEST(RenderScreenChanges, FullDrawClearsAndDrawsEveryCell)
{
    ScreenModel screen;
    screen.Cells[24][79] = Cell{'Z', 3, 0};
    const std::string out = RenderScreenChanges(screen, screen, true, {});
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m", 0), 0u);
    EXPECT_NE(out.find("\x1b[0;36;40mZ\x1b[1;1H\x1b[?25h"), std::string::npos);
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos);
    }
}

TEST(RenderScreenChanges, FitsTheScreenToTheTerminal)
{
    struct Case
    {
        int Rows;
        int Columns;
        int RowOfStatusBar; // the terminal's row that shows row 24
        bool TopShown;
    };
    const Case cases[] = {
        {24, 80, 23, false}, {25, 80, 24, true},  {40, 100, 24, true},
        {20, 60, 19, false}, {50, 132, 24, true}, {1, 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows));
        const ScreenModel screen = CornersAndStatusBar();
        SmallTerminal terminal(c.Rows, c.Columns);
        terminal.Take(RenderScreenChanges(ScreenModel{}, screen, true, {c.Rows, c.Columns}));
        // A change on every row after it: the top row, the caller's last row, the status bar.
        ScreenModel changed = screen;
        for (int row = 1; row <= ScreenRows; ++row) {
            changed.Cells[row - 1][79] = Cell{'#', 7, 0};
            changed.Cells[row - 1][0] = Cell{'J', 7, 0};
        }
        terminal.Take(RenderScreenChanges(screen, changed, false, {c.Rows, c.Columns}));
        EXPECT_EQ(terminal.Outside, 0);
        // The screen's last row is always on the terminal's last row (or past its last one).
        const std::string& bottom =
            terminal.Text[static_cast<std::size_t>(std::min(c.Rows, 25) - 1)];
        EXPECT_EQ(bottom.substr(0, 1), "J");
        if (c.Columns >= 69) {
            EXPECT_EQ(bottom.substr(59, 10), "Time: [F7]");
        }
        if (c.RowOfStatusBar > 0) {
            EXPECT_EQ(terminal.Text[static_cast<std::size_t>(c.RowOfStatusBar - 1)].substr(0, 9),
                      "JJOHN DOE");
        }
        EXPECT_EQ(terminal.Text[0].substr(0, 3) == "JOP", c.TopShown);
        for (int row = 26; row <= c.Rows; ++row) {
            EXPECT_EQ(terminal.Text[static_cast<std::size_t>(row - 1)],
                      std::string(c.Columns, '.'));
        }
        if (c.Columns > 80) {
            EXPECT_EQ(terminal.Text[0].substr(80), std::string(c.Columns - 80, '.'));
        }
        // The cursor stands where the screen's is, on the terminal.
        EXPECT_EQ(terminal.Row, std::max(1, 23 - (25 - std::min(c.Rows, 25))));
    }
}

TEST(ScreenWithSizeNotice, TellsOnTheBottomRowWhatASmallTerminalHides)
{
    struct Case
    {
        int Rows;
        int Columns;
        std::string Notice; // empty: the screen as it is
    };
    const Case cases[] = {
        {24, 80, " Terminal 80x24: top 1 row hidden "},
        {20, 60, " Terminal 60x20: top 5 rows, right 20 columns hidden "},
        {25, 40, " Terminal 40x25: right 40 columns hidden"},
        {25, 80, ""},
        {50, 132, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Notice);
        const ScreenModel screen = CornersAndStatusBar();
        const ScreenModel noticed = ScreenWithSizeNotice(screen, {c.Rows, c.Columns});
        const std::string bottom = ScreenRowText(noticed, 25);
        if (c.Notice.empty()) {
            EXPECT_EQ(noticed.Cells, screen.Cells);
            continue;
        }
        EXPECT_EQ(bottom.substr(0, c.Notice.size()), c.Notice);
        EXPECT_EQ(bottom.substr(c.Notice.size()),
                  ScreenRowText(screen, 25).substr(c.Notice.size()));
        EXPECT_EQ(RowStart(noticed, 24, 9), " JOHN DOE");
        // The next drawing of the screen as it is puts the bottom row back.
        SmallTerminal terminal(c.Rows, c.Columns);
        terminal.Take(RenderScreenChanges(ScreenModel{}, noticed, true, {c.Rows, c.Columns}));
        EXPECT_EQ(terminal.Text[static_cast<std::size_t>(c.Rows - 1)].substr(0, c.Notice.size()),
                  c.Notice);
        terminal.Take(RenderScreenChanges(noticed, screen, false, {c.Rows, c.Columns}));
        EXPECT_EQ(terminal.Text[static_cast<std::size_t>(c.Rows - 1)],
                  ScreenRowText(screen, 25).substr(0, static_cast<std::size_t>(c.Columns)));
    }
}
