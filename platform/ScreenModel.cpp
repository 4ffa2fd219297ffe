// The sysop's 80 by 25 text screen kept in memory, its DOS console control characters, and
// the drawing of its changes onto a host terminal.
#include "platform/ScreenModel.h"

#include <algorithm>
#include <cstdint>

namespace {

// Unicode of each code page 437 character; 0 and the blank show as a blank.
constexpr std::uint16_t Cp437Unicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

Cell& CellAt(ScreenModel& screen, int row, int column);
void LineFeed(ScreenModel& screen);
void ScrollWindow(ScreenModel& screen);
void PutCharacter(ScreenModel& screen, unsigned char character);
bool ActOnControl(ScreenModel& screen, unsigned char character);
std::string CursorTo(int row, int column);
int AnsiColour(int pcColour);
std::string ColourSequence(const Cell& cell);

Cell& CellAt(ScreenModel& screen, int row, int column)
{
    return screen.Cells[row - 1][column - 1];
}

// Down one row in the same column; at the window's last row the window scrolls up.
void LineFeed(ScreenModel& screen)
{
    if (screen.CursorRow == screen.WindowBottom) {
        ScrollWindow(screen);
    } else if (screen.CursorRow < ScreenRows) {
        ++screen.CursorRow;
    }
}

void ScrollWindow(ScreenModel& screen)
{
    for (int row = screen.WindowTop; row < screen.WindowBottom; ++row) {
        screen.Cells[row - 1] = screen.Cells[row];
    }
    const Cell blank{' ', static_cast<unsigned char>(screen.Fore),
                     static_cast<unsigned char>(screen.Back)};
    screen.Cells[screen.WindowBottom - 1].fill(blank);
}

void PutCharacter(ScreenModel& screen, unsigned char character)
{
    if (screen.WrapPending) {
        screen.WrapPending = false;
        screen.CursorColumn = 1;
        LineFeed(screen);
    }
    CellAt(screen, screen.CursorRow, screen.CursorColumn) =
        Cell{character, static_cast<unsigned char>(screen.Fore),
             static_cast<unsigned char>(screen.Back)};
    if (screen.CursorColumn == ScreenColumns) {
        screen.WrapPending = true;
    } else {
        ++screen.CursorColumn;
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
    screen.WrapPending = false;
    return true;
}

std::string CursorTo(int row, int column)
{
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The ANSI colour number of a PC colour: the PC counts blue, green, red; ANSI red, green, blue.
int AnsiColour(int pcColour)
{
    return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

std::string ColourSequence(const Cell& cell)
{
    const int fore = cell.Fore & 15;
    const int foreCode = (fore < 8 ? 30 : 90) + AnsiColour(fore & 7);
    return "\x1b[0;" + std::to_string(foreCode) + ";" +
           std::to_string(40 + AnsiColour(cell.Back & 7)) + "m";
}

} // namespace

void WriteToScreen(ScreenModel& screen, std::string_view text)
{
    for (const char c : text) {
        const auto character = static_cast<unsigned char>(c);
        if (!ActOnControl(screen, character)) {
            PutCharacter(screen, character);
        }
    }
}

void SetScreenWindow(ScreenModel& screen, int top, int bottom)
{
    screen.WindowTop = std::clamp(top, 1, ScreenRows);
    screen.WindowBottom = std::clamp(bottom, screen.WindowTop, ScreenRows);
    MoveScreenCursor(screen, screen.WindowTop, 1);
}

void ClearScreenWindow(ScreenModel& screen)
{
    const Cell blank{' ', static_cast<unsigned char>(screen.Fore),
                     static_cast<unsigned char>(screen.Back)};
    for (int row = screen.WindowTop; row <= screen.WindowBottom; ++row) {
        screen.Cells[row - 1].fill(blank);
    }
    MoveScreenCursor(screen, screen.WindowTop, 1);
}

void MoveScreenCursor(ScreenModel& screen, int row, int column)
{
    screen.CursorRow = std::clamp(row, 1, ScreenRows);
    screen.CursorColumn = std::clamp(column, 1, ScreenColumns);
    screen.WrapPending = false;
}

std::string ScreenRowText(const ScreenModel& screen, int row)
{
    std::string text;
    for (const Cell& cell : screen.Cells[std::clamp(row, 1, ScreenRows) - 1]) {
        text += static_cast<char>(cell.Character);
    }
    return text;
}

std::string Cp437ToUtf8(unsigned char character)
{
    const unsigned code = Cp437Unicode[character];
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

std::string RenderScreenChanges(const ScreenModel& before, const ScreenModel& after, bool full)
{
    std::string out = full ? "\x1b[0m\x1b[H\x1b[2J" : "";
    int terminalRow = 0; // where the terminal's cursor is; 0 when not known
    int terminalColumn = 0;
    std::string colour;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = after.Cells[row - 1][column - 1];
            if (!full && cell == before.Cells[row - 1][column - 1]) {
                continue;
            }
            if (terminalRow != row || terminalColumn != column) {
                out += CursorTo(row, column);
            }
            const std::string wanted = ColourSequence(cell);
            if (wanted != colour) {
                out += wanted;
                colour = wanted;
            }
            out += Cp437ToUtf8(cell.Character);
            terminalRow = column < ScreenColumns ? row : 0;
            terminalColumn = column + 1;
        }
    }
    const bool cursorMoved =
        after.CursorRow != before.CursorRow || after.CursorColumn != before.CursorColumn;
    if (full || !out.empty() || cursorMoved) {
        out += CursorTo(after.CursorRow, after.CursorColumn);
    }
    if (full || after.CursorVisible != before.CursorVisible) {
        out += after.CursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    }
    if (after.Bells != before.Bells) {
        out += '\a';
    }
    return out;
}
