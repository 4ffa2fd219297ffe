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

// What the status rows say, for a terminal too narrow to show them whole: the caller's name,
// the minutes left and the rate. FirstRow is the first of the rows below the text window that
// they stand on; 0 when the screen has no status rows. Clearing, scrolling or writing on those
// rows forgets it.
struct StatusSummary
{
    int FirstRow = 0;
    std::string Name;
    std::string Minutes;
    std::string Rate;
    bool operator==(const StatusSummary&) const = default;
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
    StatusSummary Status;
    bool operator==(const ScreenModel&) const = default;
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

// Notes what the rows below the text window say (see StatusSummary).
void SetScreenStatus(ScreenModel& screen, std::string_view name, std::string_view minutes,
                     std::string_view rate);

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

// The colours a host terminal shows: none (a dumb terminal), none but reverse video (a mono
// terminal that has it), eight (bright foregrounds drawn bold), or sixteen.
enum class TerminalColours
{
    None,
    Reverse,
    Eight,
    Sixteen
};

// The rows and columns of the screen that a terminal of that size shows.
TerminalSize ShownPart(TerminalSize terminal);

// One string for one write that turns a terminal showing `before` into one showing `after`
// (cursor moves, SGR colours, UTF-8 characters, cursor visibility, and the bell when one was
// written since), both screens as the terminal shows them (FitScreen): their top left rows and
// columns that the terminal has are drawn at its top left, nothing past its last row or column.
// With `full` the whole screen is drawn from a cleared terminal, with line wrapping off. The row
// of the cursor is drawn last.
std::string RenderScreenChanges(const ScreenModel& before, const ScreenModel& after, bool full,
                                TerminalSize terminal, TerminalColours colours);
