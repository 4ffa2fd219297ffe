// The sysop's 80 by 25 screen fitted to a host terminal of any size: the rows that show, the
// status rows kept and made compact on a narrow terminal, the notice of what is hidden, and the
// one drawing that the local console and a watching terminal both make.
#pragma once

#include <string>

#include "platform/ScreenModel.h"

// What a terminal of that size shows of the screen, as a screen whose top left rows and columns
// (ShownPart) are the terminal's, its cursor where the terminal's stands. A terminal of 80 by 25
// or more shows the screen as it is, at its top left. With fewer than 25 rows the status rows
// (the rows below the text window) take the terminal's bottom rows and the rest of its rows
// show the caller's part around the cursor: the rows that end with the cursor's, or the part's
// last rows when the cursor is below them, so that the cursor's row is always in view. With
// fewer than 80 columns the rows are cut at the right, and status rows that say what they hold
// (StatusSummary) are drawn compact: the caller's name, the minutes left and the rate on one,
// the sysop's keys on the next.
ScreenModel FitScreen(const ScreenModel& screen, TerminalSize terminal);

// The fitted screen as a full drawing shows it on a terminal smaller than 80 by 25: a short
// notice of how much is hidden stands on the row of the caller's part farthest from the cursor
// (never on a status row), and the next drawing of changes puts that row back. On a terminal of
// 80 by 25 or more, the fitted screen as it is.
ScreenModel WithSizeNotice(const ScreenModel& fitted, const ScreenModel& screen,
                           TerminalSize terminal);

struct FittedDrawing
{
    ScreenModel Screen; // the screen drawn
    ScreenModel Shown;  // what the terminal shows of it once the text is written
    std::string Text;   // the one write
};

// One drawing of the screen on a terminal of that size and colours, after the drawing `before`
// (anything when full): the screen fitted (FitScreen), with the size notice when full
// (WithSizeNotice), and the text that turns the terminal into it. A screen that has not changed
// since is not drawn again, so that the notice stays until the next change.
FittedDrawing DrawFittedScreen(const FittedDrawing& before, const ScreenModel& screen, bool full,
                               TerminalSize terminal, TerminalColours colours);

// The last drawing of a program, after the drawing `before`: the changes since, the size notice
// taken away, so that the screen it leaves in view is the screen itself.
FittedDrawing DrawLastScreen(const FittedDrawing& before, const ScreenModel& screen,
                             TerminalSize terminal, TerminalColours colours);
