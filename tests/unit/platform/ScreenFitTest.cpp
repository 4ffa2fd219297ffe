#include "platform/ScreenFit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr TerminalColours Sixteen = TerminalColours::Sixteen;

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

    // The terminal's row (1-based).
    const std::string& At(int row) const
    {
        return Text[static_cast<std::size_t>(row - 1)];
    }

    int Rows;
    int Columns;
    int Row = 1;
    int Column = 1;
    int Outside = 0; // characters and cursor positions past the last row or column
    std::vector<std::string> Text;
};

// The door's screen: each caller's row begins with its number ("R07"), the status bar stands
// on rows 24 and 25 below the text window and says what it holds, the cursor on `cursorRow`.
ScreenModel DoorScreen(int cursorRow, const std::string& name = "JOHN DOE")
{
    ScreenModel screen;
    for (int row = 1; row <= 23; ++row) {
        MoveScreenCursor(screen, row, 1);
        WriteToScreen(screen, (row < 10 ? "R0" : "R") + std::to_string(row));
    }
    MoveScreenCursor(screen, 23, 78);
    WriteToScreen(screen, "END");
    screen.Fore = BrightWhite;
    screen.Back = Blue;
    MoveScreenCursor(screen, 24, 1);
    WriteToScreen(screen, " " + name + std::string(79 - 1 - name.size(), ' '));
    MoveScreenCursor(screen, 24, 57);
    WriteToScreen(screen, "19200    59  Minutes ");
    MoveScreenCursor(screen, 25, 1);
    WriteToScreen(screen, " [F10]=Force Off   Sysop keyboard types for the caller     "
                          "Time: [F7]=\x18  [F8]=\x19 ");
    SetScreenWindow(screen, 1, 23);
    SetScreenStatus(screen, name, "59", "19200");
    screen.Fore = LightGrey;
    screen.Back = Black;
    MoveScreenCursor(screen, cursorRow, 5);
    return screen;
}

// The installer's kind of screen: the whole screen is the program's, no status rows.
ScreenModel WholeScreen(int cursorRow)
{
    ScreenModel screen;
    for (int row = 1; row <= 25; ++row) {
        MoveScreenCursor(screen, row, 1);
        WriteToScreen(screen, (row < 10 ? "R0" : "R") + std::to_string(row));
    }
    MoveScreenCursor(screen, cursorRow, 5);
    return screen;
}

std::string RowName(int row)
{
    return (row < 10 ? "R0" : "R") + std::to_string(row);
}

// A terminal cleared by a full drawing of a blank screen, then given the drawing of changes
// that shows the screen: every cell that a terminal of that size shows is drawn.
SmallTerminal Drawn(const ScreenModel& screen, int rows, int columns)
{
    SmallTerminal terminal(rows, columns);
    terminal.Take(
        RenderScreenChanges(ScreenModel{}, ScreenModel{}, true, {rows, columns}, Sixteen));
    terminal.Take(DrawFittedScreen({}, screen, false, {rows, columns}, Sixteen).Text);
    return terminal;
}

} // namespace

TEST(FitScreen, StatusRowsAndTheCursorsRowAtEverySize)
{
    struct Case
    {
        int Rows;
        int Columns;
        int CursorRow;
    };
    const Case cases[] = {
        {24, 80, 18}, {25, 80, 18}, {12, 40, 18}, {5, 20, 18}, {43, 132, 18},
        {24, 80, 1},  {12, 40, 3},  {5, 20, 23},  {3, 30, 10}, {12, 79, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows) + " cursor " +
                     std::to_string(c.CursorRow));
        const ScreenModel screen = DoorScreen(c.CursorRow);
        SmallTerminal terminal(c.Rows, c.Columns);
        const FittedDrawing first =
            DrawFittedScreen({}, screen, true, {c.Rows, c.Columns}, Sixteen);
        terminal.Take(first.Text);
        // A change on every row after it, at both ends.
        ScreenModel changed = screen;
        for (auto& row : changed.Cells) {
            row[79] = Cell{'#', LightGrey, Black};
        }
        terminal.Take(DrawFittedScreen(first, changed, false, {c.Rows, c.Columns}, Sixteen).Text);
        EXPECT_EQ(terminal.Outside, 0);
        const int last = std::min(c.Rows, 25);
        const std::string& status = terminal.At(last - 1);
        const std::string& keys = terminal.At(last);
        if (c.Columns >= 80) {
            EXPECT_EQ(status.substr(0, 9), " JOHN DOE");
            EXPECT_EQ(status.substr(56, 20), "19200    59  Minutes");
            EXPECT_EQ(keys.substr(0, 16), " [F10]=Force Off");
            EXPECT_EQ(keys.substr(59, 10), "Time: [F7]");
        } else {
            for (const std::string field : {"JOHN DOE", "19200", "59"}) {
                EXPECT_NE(status.find(field), std::string::npos) << status;
            }
            for (const std::string field : {"F10", "F7", "F8"}) {
                EXPECT_NE(keys.find(field), std::string::npos) << keys;
            }
        }
        // The terminal's cursor stands on the cursor's row, at its column.
        const std::string cursorRow = terminal.At(terminal.Row);
        if (c.CursorRow <= 23) {
            EXPECT_EQ(cursorRow.substr(0, 3), RowName(c.CursorRow));
        } else {
            EXPECT_EQ(terminal.Row, last - 1);
        }
        EXPECT_EQ(terminal.Column, 5);
        for (int row = 26; row <= c.Rows; ++row) {
            EXPECT_EQ(terminal.At(row), std::string(c.Columns, '.'));
        }
        if (c.Columns > 80) {
            EXPECT_EQ(terminal.At(1).substr(80), std::string(c.Columns - 80, '.'));
        }
    }
}

TEST(FitScreen, TheCallersRowsFollowTheCursor)
{
    struct Case
    {
        bool StatusRows;
        int CursorRow;
        int FirstShown; // the screen's row on the terminal's top row
    };
    // 12 rows: 10 of the caller's part and the status bar, or 12 of a screen without one.
    const Case cases[] = {
        {true, 1, 1},  {true, 5, 1},   {true, 10, 1},  {true, 11, 2},
        {true, 18, 9}, {true, 23, 14}, {true, 24, 14}, {true, 25, 14},
        {false, 1, 1}, {false, 12, 1}, {false, 16, 5}, {false, 25, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.CursorRow) + (c.StatusRows ? " with status rows" : ""));
        const ScreenModel screen =
            c.StatusRows ? DoorScreen(c.CursorRow) : WholeScreen(c.CursorRow);
        const ScreenModel fitted = FitScreen(screen, {12, 40});
        EXPECT_EQ(ScreenRowText(fitted, 1).substr(0, 3), RowName(c.FirstShown));
        const int callerRows = c.StatusRows ? 10 : 12;
        for (int row = 2; row <= callerRows; ++row) {
            EXPECT_EQ(ScreenRowText(fitted, row).substr(0, 3), RowName(c.FirstShown + row - 1));
        }
        EXPECT_EQ(fitted.CursorRow, c.CursorRow <= 23 || !c.StatusRows
                                        ? c.CursorRow - c.FirstShown + 1
                                        : c.CursorRow - 24 + 11);
        // A drawing of changes after the cursor moved shows what a fresh drawing does.
        ScreenModel moved = screen;
        MoveScreenCursor(moved, 23 - c.CursorRow + 1, 5);
        SmallTerminal terminal = Drawn(screen, 12, 40);
        terminal.Take(DrawFittedScreen({screen, fitted, ""}, moved, false, {12, 40}, Sixteen).Text);
        EXPECT_EQ(terminal.Text, Drawn(moved, 12, 40).Text);
    }
}

TEST(FitScreen, CompactStatusRowsOnANarrowTerminal)
{
    struct Case
    {
        int Columns;
        std::string Name;
        std::string Left; // the status row: Left, blanks, Right
        std::string Right;
        std::string Keys;
    };
    const Case cases[] = {
        {79, "JOHN DOE", " JOHN DOE", "19200  59  Minutes ",
         " [F10]=Force Off  Time: [F7]=\x18  [F8]=\x19"},
        {40, "JOHN DOE", " JOHN DOE", "19200  59  Minutes ",
         " [F10]=Force Off  Time: [F7]=\x18  [F8]=\x19"},
        {24, "JOHN DOE", " JOHN DOE", "19200 59 Min ", " [F10]=Off [F7]=\x18 [F8]=\x19"},
        {20, "JOHN DOE", " JOHN DOE", "19200 59m ", " F10=Off F7=\x18 F8=\x19"},
        {20, "JANE SYSOP", "JANE SYSOP", "19200 59m", " F10=Off F7=\x18 F8=\x19"},
        {20, "CHRISTOPHER WORDSWORTH", "CHRISTOPHE", "19200 59m", " F10=Off F7=\x18 F8=\x19"},
        {12, "JOHN DOE", "JO", "19200 59m", " F10 F7\x18 F8\x19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + " " + c.Name);
        const ScreenModel fitted = FitScreen(DoorScreen(10, c.Name), {12, c.Columns});
        const auto width = static_cast<std::size_t>(c.Columns);
        const std::string status =
            c.Left + std::string(width - c.Left.size() - c.Right.size(), ' ') + c.Right;
        EXPECT_EQ(ScreenRowText(fitted, 11).substr(0, width), status);
        EXPECT_EQ(ScreenRowText(fitted, 12).substr(0, width),
                  (c.Keys + std::string(width, ' ')).substr(0, width));
        // In the bar's colours.
        EXPECT_EQ(fitted.Cells[10][1].Fore, BrightWhite);
        EXPECT_EQ(fitted.Cells[10][1].Back, Blue);
    }
    // Status rows that say nothing of what they hold (or no longer do) are cut as they are.
    ScreenModel cleared = DoorScreen(10);
    cleared.Status = {};
    EXPECT_EQ(ScreenRowText(FitScreen(cleared, {12, 40}), 12).substr(0, 40),
              ScreenRowText(cleared, 25).substr(0, 40));
}

TEST(WithSizeNotice, TellsOnACallersRowFarFromTheCursorWhatIsHidden)
{
    struct Case
    {
        int Rows;
        int Columns;
        int CursorRow;
        std::string Notice; // empty: the screen as it is
        int NoticeRow;      // the terminal's row
    };
    const Case cases[] = {
        {24, 80, 18, " Terminal 80x24: 1 row hidden ", 1},
        {24, 80, 3, " Terminal 80x24: 1 row hidden ", 22},
        {12, 40, 18, " Terminal 40x12: 13 rows, 40 columns hidden ", 1},
        {5, 20, 23, " Terminal 20x5: 20 rows, 60 columns hidden ", 1},
        {25, 40, 18, " Terminal 40x25: 40 columns hidden ", 1},
        {3, 80, 10, "", 0},
        {25, 80, 18, "", 0},
        {43, 132, 18, "", 0},
        {0, 0, 18, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Notice);
        const ScreenModel screen = DoorScreen(c.CursorRow);
        const ScreenModel fitted = FitScreen(screen, {c.Rows, c.Columns});
        const ScreenModel noticed = WithSizeNotice(fitted, screen, {c.Rows, c.Columns});
        if (c.Notice.empty()) {
            EXPECT_EQ(noticed.Cells, fitted.Cells);
            continue;
        }
        const auto width = std::min<std::size_t>(c.Notice.size(), c.Columns);
        const std::string row = ScreenRowText(noticed, c.NoticeRow);
        EXPECT_EQ(row.substr(0, width), c.Notice.substr(0, width));
        EXPECT_EQ(row.substr(width), ScreenRowText(fitted, c.NoticeRow).substr(width));
        EXPECT_EQ(noticed.Cells[static_cast<std::size_t>(c.NoticeRow - 1)][0].Back, Red);
        for (int other = 1; other <= ScreenRows; ++other) {
            if (other != c.NoticeRow) {
                EXPECT_EQ(ScreenRowText(noticed, other), ScreenRowText(fitted, other));
            }
        }
        // The full drawing shows it until the screen changes; the drawing of the change puts
        // the row back.
        SmallTerminal terminal(c.Rows, c.Columns);
        const FittedDrawing full = DrawFittedScreen({}, screen, true, {c.Rows, c.Columns}, Sixteen);
        terminal.Take(full.Text);
        EXPECT_EQ(terminal.At(c.NoticeRow).substr(0, width), c.Notice.substr(0, width));
        const FittedDrawing same =
            DrawFittedScreen(full, screen, false, {c.Rows, c.Columns}, Sixteen);
        EXPECT_EQ(same.Text, "");
        // The last drawing of a program takes the notice away, the screen unchanged.
        SmallTerminal last = terminal;
        last.Take(DrawLastScreen(same, screen, {c.Rows, c.Columns}, Sixteen).Text);
        EXPECT_EQ(last.Text, Drawn(screen, c.Rows, c.Columns).Text);
        ScreenModel changed = screen;
        changed.Cells[static_cast<std::size_t>(c.CursorRow - 1)][2] = Cell{'#', LightGrey, Black};
        terminal.Take(DrawFittedScreen(same, changed, false, {c.Rows, c.Columns}, Sixteen).Text);
        EXPECT_EQ(terminal.Text, Drawn(changed, c.Rows, c.Columns).Text);
    }
}

TEST(DrawFittedScreen, NothingChangedDrawsNothingAtAnySize)
{
    for (const TerminalSize size :
         {TerminalSize{24, 80}, TerminalSize{12, 40}, TerminalSize{5, 20}, TerminalSize{43, 132}}) {
        SCOPED_TRACE(std::to_string(size.Columns) + "x" + std::to_string(size.Rows));
        const ScreenModel screen = DoorScreen(18);
        const FittedDrawing first = DrawFittedScreen({}, screen, false, size, Sixteen);
        EXPECT_EQ(DrawFittedScreen(first, screen, false, size, Sixteen).Text, "");
    }
}
