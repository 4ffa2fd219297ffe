// The sysop's 80 by 25 text screen kept in memory: code page 437 cells with colours, the
// cursor, the text window, and the drawing of changes onto a host terminal.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

// The 16 colours of the PC's text screen, by their numbers in a cell's colour: every program
// names the local screen's colours from this one table. Backgrounds use the first eight.
enum DosColour
{
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    BrightWhite
};

struct Cell
{
    unsigned char Character = ' ';
    unsigned char Fore = LightGrey;
    unsigned char Back = Black;
    bool operator==(const Cell&) const = default;
};

struct ScreenModel
{
    std::array<std::array<Cell, ScreenColumns>, ScreenRows> Cells{}; // [row - 1][column - 1]
    int CursorRow = 1;
    int CursorColumn = 1;
    bool CursorVisible = true;
    int WindowTop = 1;
    int WindowBottom = 25;
    int Fore = LightGrey;
    int Back = Black;
    // A character went into column 80; the next printable character first starts a new line.
    bool WrapPending = false;
    // Bells (character 7) written so far; drawing rings the terminal's bell for new ones.
    unsigned Bells = 0;
};

// Writes text at the cursor in the current colour. Control characters act as on the DOS
// console: 7 bell, 8 back one column, 10 line feed, 12 clears the window, 13 carriage return,
// 28 to 31 cursor right, left, up, down. Writing past column 80 or below the window's last
// row wraps and scrolls the text window. Other characters below 32 show as their glyphs.
void WriteToScreen(ScreenModel& screen, std::string_view text);

// Sets the text window (rows top to bottom) and puts the cursor at its top left.
void SetScreenWindow(ScreenModel& screen, int top, int bottom);

// Clears the text window in the current colour and puts the cursor at its top left.
void ClearScreenWindow(ScreenModel& screen);

// Moves the cursor to row, column of the whole screen (1-based, clamped to the screen).
void MoveScreenCursor(ScreenModel& screen, int row, int column);

// The characters of one row (1-based) as code page 437 bytes, 80 of them.
std::string ScreenRowText(const ScreenModel& screen, int row);

// The size of the host terminal that the screen is drawn on; a size of 0 (unknown) counts as
// 80 by 25.
struct TerminalSize
{
    int Rows = ScreenRows;
    int Columns = ScreenColumns;
    bool operator==(const TerminalSize&) const = default;
};

// One string for one write that turns a terminal showing `before` into one showing `after`
// (cursor moves, SGR colours, UTF-8 characters, cursor visibility, and the bell when one was
// written since). With `full` the whole screen is drawn from a cleared terminal, with line
// wrapping off. The screen is fitted to the terminal: with fewer than 25 rows the bottom rows
// of the screen (the status bar among them) take the terminal's rows and the top rows are not
// drawn; with fewer than 80 columns each row is cut at the right; a larger terminal shows the
// screen at its top left. Nothing is drawn past the terminal's last row or column.
std::string RenderScreenChanges(const ScreenModel& before, const ScreenModel& after, bool full,
                                TerminalSize terminal);

// The screen as a full redraw shows it on a terminal smaller than 80 by 25: its bottom row
// begins with a short notice of what is hidden, which the next drawing of changes clears.
// On a terminal of 80 by 25 or more, the screen as it is.
ScreenModel ScreenWithSizeNotice(const ScreenModel& screen, TerminalSize terminal);

// The rows and columns of the screen that a terminal of that size shows.
TerminalSize ShownPart(TerminalSize terminal);
