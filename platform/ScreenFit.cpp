// The sysop's screen fitted to a host terminal of any size, and its one drawing there.
#include "platform/ScreenFit.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The screen's rows that a terminal shows, top to bottom, and how many of them (the first
// ones) are the caller's part; the rest are status rows.
struct ShownRows
{
    std::array<int, ScreenRows> Rows{};
    int Count = 0;
    int CallerRows = 0;
};

// The sysop's keys on a narrow terminal, longest first: the first that fits is drawn.
constexpr std::string_view CompactKeys[] = {
    "[F10]=Force Off  Time: [F7]=\x18  [F8]=\x19",
    "[F10]=Off [F7]=\x18 [F8]=\x19",
    "F10=Off F7=\x18 F8=\x19",
    "F10 F7\x18 F8\x19",
};

ShownRows PickRows(const ScreenModel& screen, int terminalRows);
int FirstStatusRow(const ScreenModel& screen);
std::string CompactStatusText(const StatusSummary& status, int columns);
std::string CompactKeysText(int columns);
void PutRowText(ScreenModel& fitted, int row, std::string_view text, Cell colour);
std::string HiddenText(TerminalSize terminal);

// The first row below the caller's part: below the text window, or where the status rows that
// say what they hold begin; 26 when the whole screen is the caller's.
int FirstStatusRow(const ScreenModel& screen)
{
    const int belowWindow = screen.WindowBottom + 1;
    return screen.Status.FirstRow > 0 ? std::min(belowWindow, screen.Status.FirstRow) : belowWindow;
}

// The status rows stay while they leave a row for the cursor in the caller's part; the caller's
// part shows the rows that end with the cursor's, or its last rows.
ShownRows PickRows(const ScreenModel& screen, int terminalRows)
{
    ShownRows shown;
    shown.Count = std::clamp(terminalRows, 1, ScreenRows);
    const int statusTop = FirstStatusRow(screen);
    const int statusRows = ScreenRows - statusTop + 1;
    const int callerRows = statusTop - 1;
    const int cursor = screen.CursorRow;
    const bool cursorInCallerPart = cursor < statusTop;
    int kept = std::min(statusRows, shown.Count - (cursorInCallerPart ? 1 : 0));
    shown.CallerRows = std::min(callerRows, shown.Count - kept);
    kept = shown.Count - shown.CallerRows;
    const int lastTop = callerRows - shown.CallerRows + 1;
    const int callerTop =
        cursorInCallerPart ? std::clamp(cursor - shown.CallerRows + 1, 1, lastTop) : lastTop;
    // Fewer status rows than there are: the first ones, or those around a cursor among them.
    const int statusFirst = cursorInCallerPart
                                ? statusTop
                                : std::clamp(cursor - kept + 1, statusTop, ScreenRows - kept + 1);
    for (int i = 0; i < shown.CallerRows; ++i) {
        shown.Rows[static_cast<std::size_t>(i)] = callerTop + i;
    }
    for (int i = 0; i < kept; ++i) {
        shown.Rows[static_cast<std::size_t>(shown.CallerRows + i)] = statusFirst + i;
    }
    return shown;
}

// " JOHN DOE      19200  59  Minutes ": the name at the left, the rate and minutes at the right,
// in the longest form that leaves the name whole, a blank at either end; else the shortest form
// and the name without those blanks, cut where even that leaves no room for it.
std::string CompactStatusText(const StatusSummary& status, int columns)
{
    const std::string forms[] = {
        status.Rate + "  " + status.Minutes + "  Minutes",
        status.Rate + " " + status.Minutes + " Min",
        status.Rate + " " + status.Minutes + "m",
    };
    const auto width = static_cast<std::size_t>(columns);
    for (const std::string& form : forms) {
        if (status.Name.size() + form.size() + 3 <= width) {
            const std::string left = " " + status.Name;
            return left + std::string(width - left.size() - form.size() - 1, ' ') + form + " ";
        }
    }
    const std::string& right = forms[2];
    const std::size_t room = width > right.size() + 1 ? width - right.size() - 1 : 0;
    const std::string name = status.Name.substr(0, room);
    const std::size_t used = name.size() + right.size();
    return name + std::string(width > used + 1 ? width - used : 1, ' ') + right;
}

std::string CompactKeysText(int columns)
{
    for (const std::string_view keys : CompactKeys) {
        if (keys.size() + 1 <= static_cast<std::size_t>(columns)) {
            return " " + std::string(keys);
        }
    }
    return " " + std::string(CompactKeys[std::size(CompactKeys) - 1]);
}

// Writes the text over a row from its first column, the rest of the row blank, in one colour.
void PutRowText(ScreenModel& fitted, int row, std::string_view text, Cell colour)
{
    for (int column = 1; column <= ScreenColumns; ++column) {
        const auto at = static_cast<std::size_t>(column - 1);
        colour.Character = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
        fitted.Cells[static_cast<std::size_t>(row - 1)][at] = colour;
    }
}

// "13 rows, 40 columns hidden"
std::string HiddenText(TerminalSize terminal)
{
    const TerminalSize shown = ShownPart(terminal);
    const int rows = ScreenRows - shown.Rows;
    const int columns = ScreenColumns - shown.Columns;
    std::string hidden;
    if (rows > 0) {
        hidden = std::to_string(rows) + (rows == 1 ? " row" : " rows");
    }
    if (columns > 0) {
        hidden += (hidden.empty() ? "" : ", ") + std::to_string(columns) +
                  (columns == 1 ? " column" : " columns");
    }
    return hidden + " hidden";
}

} // namespace

ScreenModel FitScreen(const ScreenModel& screen, TerminalSize terminal)
{
    const TerminalSize shown = ShownPart(terminal);
    const bool narrow = shown.Columns < ScreenColumns;
    if (shown.Rows == ScreenRows && !narrow) {
        return screen;
    }
    const ShownRows rows = PickRows(screen, shown.Rows);
    ScreenModel fitted = screen;
    const Cell blank{};
    for (auto& row : fitted.Cells) {
        row.fill(blank);
    }
    for (int i = 0; i < rows.Count; ++i) {
        const int from = rows.Rows[static_cast<std::size_t>(i)];
        fitted.Cells[static_cast<std::size_t>(i)] =
            screen.Cells[static_cast<std::size_t>(from - 1)];
        if (narrow && screen.Status.FirstRow > 0 && from >= screen.Status.FirstRow &&
            from <= screen.Status.FirstRow + 1) {
            const Cell colour = screen.Cells[static_cast<std::size_t>(from - 1)][0];
            PutRowText(fitted, i + 1,
                       from == screen.Status.FirstRow
                           ? CompactStatusText(screen.Status, shown.Columns)
                           : CompactKeysText(shown.Columns),
                       colour);
        }
        if (from == screen.CursorRow) {
            fitted.CursorRow = i + 1;
        }
    }
    return fitted;
}

ScreenModel WithSizeNotice(const ScreenModel& fitted, const ScreenModel& screen,
                           TerminalSize terminal)
{
    const TerminalSize shown = ShownPart(terminal);
    if (shown.Rows == ScreenRows && shown.Columns == ScreenColumns) {
        return fitted;
    }
    const ShownRows rows = PickRows(screen, shown.Rows);
    // The caller's row farthest from the cursor: the top one, or the last when the cursor is
    // in the top half; none when the cursor's row is the only one.
    const int cursor = fitted.CursorRow;
    const int last = rows.CallerRows;
    const int row = cursor > last / 2 ? 1 : last;
    if (last == 0 || (row == cursor && cursor <= last)) {
        return fitted;
    }
    const int terminalRows = terminal.Rows > 0 ? terminal.Rows : ScreenRows;
    const int terminalColumns = terminal.Columns > 0 ? terminal.Columns : ScreenColumns;
    const std::string notice = " Terminal " + std::to_string(terminalColumns) + "x" +
                               std::to_string(terminalRows) + ": " + HiddenText(terminal) + " ";
    ScreenModel noticed = fitted;
    const std::size_t length = std::min(notice.size(), static_cast<std::size_t>(shown.Columns));
    for (std::size_t i = 0; i < length; ++i) {
        noticed.Cells[static_cast<std::size_t>(row - 1)][i] =
            Cell{static_cast<unsigned char>(notice[i]), BrightWhite, Red};
    }
    return noticed;
}

FittedDrawing DrawFittedScreen(const FittedDrawing& before, const ScreenModel& screen, bool full,
                               TerminalSize terminal, TerminalColours colours)
{
    if (!full && screen == before.Screen) {
        return {before.Screen, before.Shown, ""};
    }
    FittedDrawing drawing{screen, FitScreen(screen, terminal), ""};
    if (full) {
        drawing.Shown = WithSizeNotice(drawing.Shown, screen, terminal);
    }
    drawing.Text = RenderScreenChanges(before.Shown, drawing.Shown, full, terminal, colours);
    return drawing;
}

FittedDrawing DrawLastScreen(const FittedDrawing& before, const ScreenModel& screen,
                             TerminalSize terminal, TerminalColours colours)
{
    FittedDrawing drawing{screen, FitScreen(screen, terminal), ""};
    drawing.Text = RenderScreenChanges(before.Shown, drawing.Shown, false, terminal, colours);
    return drawing;
}
