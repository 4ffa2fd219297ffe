// The Enter pause ("Press [").
#include "door/Pauses.h"

#include <string>

#include "door/Dialogue.h"
#include "door/DoorRun.h"
#include "door/terminal/CallerOutput.h"

void PressEnter(DoorRun& run, int indent)
{
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    // WriteTextLine counts its lines in this field, so the pause starts that count afresh.
    output.LinesOnPage = 0;
    WriteLineAndBlank(run, "");
    // Zero or a negative indent writes no blanks; without this check the cast would turn -1 into a
    // huge string length.
    if (indent > 0) {
        WriteColoured(output, visit, std::string(static_cast<std::size_t>(indent), ' '),
                      Colour::White);
    }
    WriteColoured(output, visit, "* ", Colour::BrightRed);
    WriteColoured(output, visit, "Press [", Colour::BrightWhite);
    WriteColoured(output, visit, "ENTER", Colour::BrightBlue);
    WriteColoured(output, visit, "] to Proceed ", Colour::BrightWhite);
    WriteColoured(output, visit, "*", Colour::BrightRed);
    WaitForEnter(run);
}
