// The sysop's status bar on rows 24 and 25 of the local screen.
#include "door/terminal/StatusBar.h"

#include <cmath>
#include <string>

#include "door/terminal/VisitClock.h"
#include "door/terminal/VisitState.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/RunTimeText.h"
#include "platform/Watch.h"

namespace {

constexpr DosColour BarFore = BrightWhite;
constexpr DosColour BarBack = Blue;
constexpr DosColour NoticeFore = Yellow;
const std::string_view NoticeText = "Sysop keyboard types for the caller";

void PrintOnBar(int row, int column, std::string_view text);
std::string MinutesText(const VisitState& visit);
void NoteStatus(const VisitState& visit);

// Prints on a status row without running past column 79, so that a long text never wraps into
// the row below; the later, fixed fields of the row are printed over it.
void PrintOnBar(int row, int column, std::string_view text)
{
    if (column < 1) {
        column = 1;
    }
    if (column > 79) {
        return;
    }
    MoveLocalCursor(row, column);
    const std::size_t room = static_cast<std::size_t>(80 - column);
    WriteLocal(text.substr(0, room));
}

// The minutes left as the bar shows them: a blank, 42, two blanks, Minutes and a blank.
std::string MinutesText(const VisitState& visit)
{
    return NumberText(static_cast<double>(MinutesLeft(visit))) + "  Minutes ";
}

// What the bar says, for a terminal too narrow to show it whole.
void NoteStatus(const VisitState& visit)
{
    SetLocalStatus(visit.CallerName, std::to_string(MinutesLeft(visit)), visit.ConnectText);
}

} // namespace

void DrawStatusRows(const VisitState& visit)
{
    const std::string blanks(79, ' ');

    SetTextWindow(1, 25);
    ClearTextWindow();

    MoveLocalCursor(24, 1);
    SetLocalCursorVisible(false);
    SetLocalColour(BarFore, BarBack);
    WriteLocal(blanks);

    const std::string minutesText = MinutesText(visit);
    const std::string centreText = visit.ProductTitle + " " + visit.VersionText;
    int centreColumn =
        static_cast<int>(std::floor((79.0 - static_cast<double>(centreText.size())) / 2.0));

    PrintOnBar(24, 2, visit.CallerName);
    const int afterName = 2 + static_cast<int>(visit.CallerName.size());
    if (centreColumn < afterName) {
        centreColumn = afterName + 1;
    }
    PrintOnBar(24, centreColumn, centreText);
    PrintOnBar(24, 57, visit.ConnectText);
    PrintOnBar(24, 66, minutesText);
    NoteWatchedVisit(visit.CallerName, visit.VisitEndTime - VisitNow(visit));

    MoveLocalCursor(25, 1);
    SetLocalColour(BarFore, BarBack);
    WriteLocal(blanks);
    PrintOnBar(25, 2, "[F10]=Force Off");

    SetLocalColour(NoticeFore, BarBack);
    PrintOnBar(25, 20, NoticeText);

    SetLocalColour(BarFore, BarBack);
    MoveLocalCursor(25, 60);
    WriteLocal("Time: [F7]=\x18  [F8]=\x19 ");

    MoveLocalCursor(24, 80);
    WriteLocal(" ");

    SetTextWindow(1, 23);
    NoteStatus(visit);
}

void ShowMinutesLeft(const VisitState& visit)
{
    const int row = LocalCursorRow();
    const int column = LocalCursorColumn();
    SetTextWindow(1, 24);

    // The word "Minutes" is written again behind the number: a bar drawn with a one-digit
    // count has it from column 70, which blanking the old number alone would cut.
    MoveLocalCursor(24, 64);
    SetLocalCursorVisible(false);
    SetLocalColour(BarFore, BarBack);
    WriteLocal(std::string(16, ' '));
    PrintOnBar(24, 66, MinutesText(visit));
    NoteWatchedVisit(visit.CallerName, visit.VisitEndTime - VisitNow(visit));

    SetTextWindow(1, 23);
    NoteStatus(visit);
    MoveLocalCursor(row, column);
    SetLocalCursorVisible(true);
    SetLocalColour(BrightWhite, Black);
}
