// The page pause ("More: [") that full pages call, and the Enter pause ("Press [").
#include "door/Pauses.h"

#include <string>

#include "door/CallerInput.h"
#include "door/CallerOutput.h"
#include "door/DoorRun.h"
#include "platform/Console.h"
#include "platform/SerialPortKit.h"

void MorePrompt(DoorRun& run)
{
    // The lines of a way out never wait for an answer: a caller who gave none would meet the
    // inactivity exit inside them, and its lines would fill the next page.
    if (run.ListingMode == Listing::Nonstop || run.WayOutBegun) {
        run.Output.LinesOnPage = 0;
        return;
    }
    WriteLine(run, "");
    WriteColoured(run, "More: [", Colour::BrightWhite);
    WriteColoured(run, "N", Colour::Yellow);
    WriteColoured(run, "]onstop, [", Colour::BrightWhite);
    WriteColoured(run, "S", Colour::Yellow);
    WriteColoured(run, "]top, [", Colour::BrightWhite);
    WriteColoured(run, "ENTER", Colour::Yellow);
    WriteColoured(run, "]? ", Colour::BrightWhite);

    const std::string key = ReadPauseAnswer(run);

    // Back onto the blank line above the rubbed-out prompt, on both screens.
    const int row = LocalCursorRow() > 1 ? LocalCursorRow() - 1 : 1;
    MoveLocalCursor(row, 1);
    if (run.Output.AnsiOn && !run.Visit.LocalMode) {
        SendText("\x1b[A");
    }

    if (key == "N") {
        run.ListingMode = Listing::Nonstop;
    } else if (key == "S") {
        run.ListingMode = Listing::Stopped;
    }
    run.Output.LinesOnPage = 0;
}

void PressEnter(DoorRun& run, int indent)
{
    run.Output.LinesOnPage = 0;
    WriteLineAndBlank(run, "");
    if (indent > 0) {
        WriteColoured(run, std::string(static_cast<std::size_t>(indent), ' '), Colour::White);
    }
    WriteColoured(run, "* ", Colour::BrightRed);
    WriteColoured(run, "Press [", Colour::BrightWhite);
    WriteColoured(run, "ENTER", Colour::BrightBlue);
    WriteColoured(run, "] to Proceed ", Colour::BrightWhite);
    WriteColoured(run, "*", Colour::BrightRed);
    WaitForEnter(run);
}
