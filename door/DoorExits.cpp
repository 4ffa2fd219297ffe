// The ways out of a visit: the orderly exit, the carrier loss, the sysop's force-off and the
// fatal run-time error. Each releases this visit's game lock, gives the caller's port back and
// ends the program.
#include "door/DoorExits.h"

#include <string>

#include "door/CallerOutput.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/HandOverFiles.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/StopReport.h"
#include "platform/VisitLog.h"

namespace {

const std::string LeftQuote = "\xAE";
const std::string RightQuote = "\xAF";

void ClosePortIfRemote(const VisitState& visit);

void ClosePortIfRemote(const VisitState& visit)
{
    if (!visit.LocalMode && PortIsOpen()) {
        ClosePort();
    }
}

} // namespace

void ShowStopNotice(std::string_view notice, std::string_view detail)
{
    ShowStopReport(notice, detail);
}

[[noreturn]] void LeaveDoor(DoorRun& run)
{
    run.WayOutBegun = true;
    RunHook(run.Hooks.BeforeLeaving, run);
    SetTextWindow(1, 25);
    ClearScreen(run);
    run.Output.LinesOnPage = 1;
    WriteLine(run);
    WriteColoured(run, LeftQuote + " ", Colour::BrightWhite);
    WriteColoured(run, "Closing Door and Returning you to ", Colour::BrightBlue);
    WriteColoured(run, run.Visit.BbsName, Colour::BrightRed);
    WriteColoured(run, " " + RightQuote, Colour::BrightWhite);
    WriteLine(run);
    RemoveGameLock(run);
    CloseDoor(run);
}

[[noreturn]] void CloseDoor(DoorRun& run)
{
    ClosePortIfRemote(run.Visit);
    RemoveGameLock(run);
    SetTextWindow(1, 25);
    ClearTextWindow();
    LogVisitEnd(run, run.EndReason);
    throw ProgramEnd{0};
}

[[noreturn]] void CarrierLost(DoorRun& run)
{
    run.WayOutBegun = true;
    run.EndingVisit = true;
    if (PortIsOpen()) {
        ClosePort();
    }
    ClearTextWindow();
    WriteLocal("\r\n\r\n\r\n\r\n");
    SetLocalColour(LightRed, Black);
    const int column = (51 - static_cast<int>(run.Visit.BbsName.size())) / 2;
    MoveLocalCursor(LocalCursorRow(), column < 1 ? 1 : column);
    WriteLocal("Carrier Dropped - Returning to " + run.Visit.BbsName);
    RemoveGameLock(run);
    LogHangup(run);
    throw ProgramEnd{0};
}

[[noreturn]] void ForceOff(DoorRun& run)
{
    run.WayOutBegun = true;
    run.EndingVisit = true;
    const VisitState& visit = run.Visit;
    SetTextWindow(1, 25);
    ClearScreen(run);
    WriteColoured(run, "Sysop has requested that you return to ", Colour::BrightRed);
    WriteColoured(run, visit.BbsName, Colour::Yellow);
    WriteLineAndBlank(run);
    run.Output.LinesOnPage = 1;
    WriteLine(run);
    WriteColoured(run,
                  LeftQuote + " Closing " + visit.ProductTitle +
                      " Door and Returning to BBS -- Please Wait " + RightQuote,
                  Colour::BrightWhite);
    WriteLine(run);
    RemoveGameLock(run);
    ClosePortIfRemote(visit);
    LogVisitEnd(run, "F10 (the sysop's force-off)");
    throw ProgramEnd{0};
}

[[noreturn]] void FatalError(DoorRun& run, int errorNumber)
{
    run.WayOutBegun = true;
    run.EndingVisit = true;
    const VisitState& visit = run.Visit;
    // An error before the colour set was chosen finds the table unfilled; the plain set shows
    // the message white on black and sends no colour codes.
    if (!run.Output.AnsiOn) {
        UsePlainColours(run.Output);
    }
    const std::string message = "Fatal Error:" + NumberText(errorNumber) + " in " +
                                visit.ProductTitle + " - Please notify SYSOP ";
    WriteColoured(run, message, Colour::BrightRed);
    RemoveGameLock(run);
    ClosePortIfRemote(visit);
    throw ProgramEnd{1};
}
