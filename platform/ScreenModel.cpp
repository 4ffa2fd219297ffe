// The sysop's 80 by 25 text screen kept in memory, its DOS console control characters, and
// the drawing of its changes onto a host terminal.
#include "platform/ScreenModel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "platform/CodePage437.h"

namespace {

Cell& CellAt(ScreenModel& screen, int row, int column);
void LineFeed(ScreenModel& screen);
void ScrollWindow(ScreenModel& screen);
void PutCharacters(ScreenModel& screen, std::string_view characters);
bool ActOnControl(ScreenModel& screen, unsigned char character);
void AppendCursorTo(std::string& out, int row, int column);
void AppendNumber(std::string& out, int number);
int AnsiColour(int pcColour);
int DrawnColour(const Cell& cell, TerminalColours colours);
void AppendColourSequence(std::string& out, int drawnColour, TerminalColours colours);
void ForgetStatusUnder(ScreenModel& screen);
bool SameRow(const ScreenModel& before, const ScreenModel& after, int row);

// Row and column count from 1 and are not checked, so the cursor must already lie on the screen;
// the clamps in MoveScreenCursor and the bounds kept by the cursor steps ensure that.
Cell& CellAt(ScreenModel& screen, int row, int column)
{
    return screen.Cells[row - 1][column - 1];
}

// Down one row in the same column; at the window's last row the window scrolls up.
void LineFeed(ScreenModel& screen)
{
    // A cursor below the window never scrolls it: with a window of rows 1 to 23, a line feed on
    // row 24 goes to 25, and one on 25 does nothing.
    if (screen.CursorRow == screen.WindowBottom) {
        ScrollWindow(screen);
    } else if (screen.CursorRow < ScreenRows) {
        ++screen.CursorRow;
    }
}

void ScrollWindow(ScreenModel& screen)
{
    ForgetStatusUnder(screen);
    // The rows below the top move up one in a single copy.
    std::copy(screen.Cells.begin() + screen.WindowTop, screen.Cells.begin() + screen.WindowBottom,
              screen.Cells.begin() + (screen.WindowTop - 1));
    const Cell blank{' ', static_cast<unsigned char>(screen.Fore),
                     static_cast<unsigned char>(screen.Back)};
    screen.Cells[screen.WindowBottom - 1].fill(blank);
}

// Shows the characters at the cursor, as many on each row as it has room for.
void PutCharacters(ScreenModel& screen, std::string_view characters)
{
    // Whatever writes on the status rows says something else there; the door's bar notes what
    // it says again once it has written it.
    if (screen.Status.FirstRow > 0 && screen.CursorRow >= screen.Status.FirstRow) {
        screen.Status = {};
    }
    const Cell coloured{' ', static_cast<unsigned char>(screen.Fore),
                        static_cast<unsigned char>(screen.Back)};
    std::size_t at = 0;
    while (at < characters.size()) {
        if (screen.WrapPending) {
            screen.WrapPending = false;
            screen.CursorColumn = 1;
            LineFeed(screen);
        }
        const int column = screen.CursorColumn;
        const std::size_t count =
            std::min(static_cast<std::size_t>(ScreenColumns - column + 1), characters.size() - at);
        Cell* cell = &CellAt(screen, screen.CursorRow, column);
        for (std::size_t i = 0; i < count; ++i) {
            cell[i] = coloured;
            cell[i].Character = static_cast<unsigned char>(characters[at + i]);
        }
        at += count;
        const int last = column + static_cast<int>(count) - 1;
        if (last == ScreenColumns) {
            screen.WrapPending = true;
            screen.CursorColumn = ScreenColumns;
        } else {
            screen.CursorColumn = last + 1;
        }
    }
}

// Acts on a DOS console control character; false when the character is to be shown.
bool ActOnControl(ScreenModel& screen, unsigned char character)
{
    switch (character) {
    case 7:
        ++screen.Bells;
        break;
    case 8:
    case 29:
        screen.CursorColumn = std::max(1, screen.CursorColumn - 1);
        break;
    case 10:
        LineFeed(screen);
        break;
    case 12:
        ClearScreenWindow(screen);
        break;
    case 13:
        screen.CursorColumn = 1;
        break;
    case 28:
        screen.CursorColumn = std::min(ScreenColumns, screen.CursorColumn + 1);
        break;
    case 30:
        // Stops at the window's top only from inside or below it. With window 5 to 20, row 5 stays
        // 5, row 22 becomes 21, and row 3, above the window, stays 3.
        screen.CursorRow =
            std::max(std::min(screen.WindowTop, screen.CursorRow), screen.CursorRow - 1);
        break;
    case 31:
        screen.CursorRow =
            std::min(std::max(screen.WindowBottom, screen.CursorRow), screen.CursorRow + 1);
        break;
    default:
        return false;
    }
    // Without this, a full 80-column line followed by CR LF would move down twice: once for the
    // line feed, once for the wrap still pending.
    screen.WrapPending = false;
    return true;
}

void AppendCursorTo(std::string& out, int row, int column)
{
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
}

void AppendNumber(std::string& out, int number)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// The ANSI colour number of a PC colour: the PC counts blue, green, red; ANSI red, green, blue.
int AnsiColour(int pcColour)
{
    // Bits 0 and 2 change places and the green bit stays: blue 1 gives 4, brown 6 gives 3.
    return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The colour a cell is drawn in on the terminal, as one number: the same number, the same
// sequence. A terminal without colours shows one look (or two: plain, and reverse video for
// a cell on a background, such as the status bar).
int DrawnColour(const Cell& cell, TerminalColours colours)
{
    switch (colours) {
    case TerminalColours::None:
        return 0;
    case TerminalColours::Reverse:
        return (cell.Back & 7) != Black ? 1 : 0;
    default:
        return (cell.Fore & 15) | ((cell.Back & 7) << 4);
    }
}

// Bright foregrounds are 90 to 97 where the terminal has sixteen colours, else bold.
void AppendColourSequence(std::string& out, int drawnColour, TerminalColours colours)
{
    if (colours == TerminalColours::None) {
        return;
    }
    if (colours == TerminalColours::Reverse) {
        out += drawnColour != 0 ? "\x1b[0;7m" : "\x1b[0m";
        return;
    }
    const int fore = drawnColour & 15;
    const bool bright = fore >= 8;
    out += "\x1b[0;";
    if (bright && colours == TerminalColours::Eight) {
        out += "1;";
    }
    AppendNumber(out,
                 (bright && colours == TerminalColours::Sixteen ? 90 : 30) + AnsiColour(fore & 7));
    out += ';';
    AppendNumber(out, 40 + AnsiColour(drawnColour >> 4));
    out += 'm';
}

// Clearing or scrolling the window over the status rows leaves nothing of what they said.
void ForgetStatusUnder(ScreenModel& screen)
{
    if (screen.Status.FirstRow > 0 && screen.WindowBottom >= screen.Status.FirstRow) {
        screen.Status = {};
    }
}

// A row that has not changed is passed over as a whole (a cell is its three bytes and no more).
bool SameRow(const ScreenModel& before, const ScreenModel& after, int row)
{
    static_assert(std::has_unique_object_representations_v<Cell>);
    return std::memcmp(before.Cells[row - 1].data(), after.Cells[row - 1].data(),
                       sizeof before.Cells[row - 1]) == 0;
}

} // namespace

void WriteToScreen(ScreenModel& screen, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto character = static_cast<unsigned char>(text[at]);
        if (character < ' ' && ActOnControl(screen, character)) {
            ++at;
            continue;
        }
        // Up to the next character below the blank there is no control character: the run is
        // shown as it stands.
        std::size_t end = at + 1;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= ' ') {
            ++end;
        }
        PutCharacters(screen, text.substr(at, end - at));
        at = end;
    }
}

void SetScreenWindow(ScreenModel& screen, int top, int bottom)
{
    screen.WindowTop = std::clamp(top, 1, ScreenRows);
    // The bottom is clamped against the top already set, so the window has at least one row: 20
    // and 10 give 20 to 20.
    screen.WindowBottom = std::clamp(bottom, screen.WindowTop, ScreenRows);
    MoveScreenCursor(screen, screen.WindowTop, 1);
}

void ClearScreenWindow(ScreenModel& screen)
{
    ForgetStatusUnder(screen);
    const Cell blank{' ', static_cast<unsigned char>(screen.Fore),
                     static_cast<unsigned char>(screen.Back)};
    for (int row = screen.WindowTop; row <= screen.WindowBottom; ++row) {
        screen.Cells[row - 1].fill(blank);
    }
    MoveScreenCursor(screen, screen.WindowTop, 1);
}

void MoveScreenCursor(ScreenModel& screen, int row, int column)
{
    // The window is no limit here, so text can be placed on rows outside it.
    screen.CursorRow = std::clamp(row, 1, ScreenRows);
    screen.CursorColumn = std::clamp(column, 1, ScreenColumns);
    screen.WrapPending = false;
}

void SetScreenStatus(ScreenModel& screen, std::string_view name, std::string_view minutes,
                     std::string_view rate)
{
    const int first = screen.WindowBottom + 1;
    screen.Status = first <= ScreenRows ? StatusSummary{first, std::string(name),
                                                        std::string(minutes), std::string(rate)}
                                        : StatusSummary{};
}

std::string ScreenRowText(const ScreenModel& screen, int row)
{
    std::string text;
    for (const Cell& cell : screen.Cells[std::clamp(row, 1, ScreenRows) - 1]) {
        text += static_cast<char>(cell.Character);
    }
    return text;
}

TerminalSize ShownPart(TerminalSize terminal)
{
    const int rows = terminal.Rows > 0 ? terminal.Rows : ScreenRows;
    const int columns = terminal.Columns > 0 ? terminal.Columns : ScreenColumns;
    return {std::min(rows, ScreenRows), std::min(columns, ScreenColumns)};
}

std::string RenderScreenChanges(const ScreenModel& before, const ScreenModel& after, bool full,
                                TerminalSize terminal, TerminalColours colours)
{
    const TerminalSize shown = ShownPart(terminal);
    const int terminalColumns = terminal.Columns > 0 ? terminal.Columns : ScreenColumns;
    std::string out = full ? "\x1b[0m\x1b[?7l\x1b[H\x1b[2J" : "";
    int terminalRow = 0; // where the terminal's cursor is; 0 when not known
    int terminalColumn = 0;
    int colour = -1; // the colour drawn in last; -1 before the first cell
    // The cursor's row comes last, so that a prompt never shows before the rest of its screen
    // (a drawing larger than the terminal's buffer arrives in parts).
    const int cursorRow = std::clamp(after.CursorRow, 1, shown.Rows);
    for (int at = 1; at <= shown.Rows; ++at) {
        const int row = at < cursorRow ? at : (at == shown.Rows ? cursorRow : at + 1);
        if (!full && SameRow(before, after, row)) {
            continue;
        }
        for (int column = 1; column <= shown.Columns; ++column) {
            const Cell& cell = after.Cells[row - 1][column - 1];
            if (!full && cell == before.Cells[row - 1][column - 1]) {
                continue;
            }
            if (terminalRow != row || terminalColumn != column) {
                AppendCursorTo(out, row, column);
            }
            const int wanted = DrawnColour(cell, colours);
            if (wanted != colour) {
                AppendColourSequence(out, wanted, colours);
                colour = wanted;
            }
            AppendCp437Glyph(out, cell.Character);
            // In the terminal's last column the cursor stays put (or waits to wrap).
            terminalRow = column < terminalColumns ? row : 0;
            terminalColumn = column + 1;
        }
    }
    const bool cursorMoved =
        after.CursorRow != before.CursorRow || after.CursorColumn != before.CursorColumn;
    if (full || !out.empty() || cursorMoved) {
        AppendCursorTo(out, std::min(after.CursorRow, shown.Rows),
                       std::min(after.CursorColumn, shown.Columns));
    }
    if (full || after.CursorVisible != before.CursorVisible) {
        out += after.CursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    }
    if (after.Bells != before.Bells) {
        out += '\a';
    }
    return out;
}
