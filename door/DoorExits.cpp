// The ways out of a visit: the orderly exit, the time limit, the inactivity exit, the carrier
// loss, the sysop's force-off and the fatal run-time error. Each releases this visit's game lock
// (door/GameLockHold), gives the caller's port back and ends the program, writing through the
// caller's output alone.
#include "door/DoorExits.h"

#include <string>

#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/GameLockHold.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/StopReport.h"
#include "platform/VisitLog.h"

namespace {

// Used in the wording of the notice below; changing it changes no waiting time in this file.
const std::string_view InactivityMinutes = "3";
const std::string LeftQuote = "\xAE";
const std::string RightQuote = "\xAF";

void ClosePortIfRemote(const VisitState& visit);

// Testing PortIsOpen as well lets a way out run when the port was never opened or another way out
// has already closed it.
void ClosePortIfRemote(const VisitState& visit)
{
    if (!visit.LocalMode && PortIsOpen()) {
        ClosePort();
    }
}

} // namespace

void ShowStopNotice(int node, std::string_view notice, std::string_view detail)
{
    ShowStopReport(node, notice, detail);
}

// The program's own work comes first, while the lock is still held and the port is still open for
// the closing lines.
[[noreturn]] void LeaveDoor(DoorRun& run)
{
    RunHook(run.Hooks.BeforeLeaving, run);
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    SetTextWindow(1, 25);
    ClearScreen(output, visit);
    output.LinesOnPage = 1;
    WriteTextLine(output, visit);
    WriteColoured(output, visit, LeftQuote + " ", Colour::BrightWhite);
    WriteColoured(output, visit, "Closing Door and Returning you to ", Colour::BrightBlue);
    WriteColoured(output, visit, visit.BbsName, Colour::BrightRed);
    WriteColoured(output, visit, " " + RightQuote, Colour::BrightWhite);
    WriteTextLine(output, visit);
    // Released only after the closing lines: if the carrier drops while they go out, HoldsLock is
    // still set and CarrierLost releases the lock instead.
    RemoveGameLock(run);
    CloseDoor(run);
}

[[noreturn]] void LeaveForTimeLimit(DoorRun& run)
{
    // Set before anything is written, because CloseDoor hands EndReason to the visit log at the
    // end of this path; left empty, the log would say "quit".
    run.EndReason = "time limit";
    AllowTimeToLeave(run.Visit);
    WriteColoured(run.Output, run.Visit, "TIME LIMIT EXCEEDED!", Colour::BrightRed);
    WriteTextLine(run.Output, run.Visit, "");
    ShowAndWait(4);
    LeaveDoor(run);
}

[[noreturn]] void LeaveForInactivity(DoorRun& run)
{
    run.EndReason = "inactivity";
    WriteTextLine(run.Output, run.Visit, "");
    WriteTextLine(run.Output, run.Visit, "");
    WriteTextLine(run.Output, run.Visit,
                  "No input in " + std::string(InactivityMinutes) + " minutes!  Returning to BBS.");
    ShowAndWait(3);
    LeaveDoor(run);
}

// Serves both as the last stage of LeaveDoor and as a way out of its own. After LeaveDoor the lock
// is already gone, and RemoveGameLock returns at once because HoldsLock is false.
[[noreturn]] void CloseDoor(DoorRun& run)
{
    ClosePortIfRemote(run.Visit);
    RemoveGameLock(run);
    SetTextWindow(1, 25);
    ClearTextWindow();
    LogVisitEnd(run, run.EndReason);
    // RunDoorProgram catches this and uses the number as the exit status, after the stack has
    // unwound.
    throw ProgramEnd{0};
}

// Nothing here goes through CallerOutput: with the line gone, the notice uses the local screen
// functions alone.
[[noreturn]] void CarrierLost(DoorRun& run)
{
    if (PortIsOpen()) {
        ClosePort();
    }
    ClearTextWindow();
    WriteLocal("\r\n\r\n\r\n\r\n");
    SetLocalColour(LightRed, Black);
    // Centres the notice on 80 columns: its fixed part has 31 characters, so a name of 11 gives
    // (51 - 11) / 2 = 20, which leaves 19 columns free on either side. The cast keeps the
    // subtraction signed; a name longer than 49 gives less than 1, and the notice then starts at
    // column 1.
    const int column = (51 - static_cast<int>(run.Visit.BbsName.size())) / 2;
    MoveLocalCursor(LocalCursorRow(), column < 1 ? 1 : column);
    WriteLocal("Carrier Dropped - Returning to " + run.Visit.BbsName);
    RemoveGameLock(run);
    LogHangup(run);
    throw ProgramEnd{0};
}

// Unlike LeaveDoor, this runs no BeforeLeaving hook and makes no pause. The reason goes straight
// to LogVisitEnd, so EndReason is not used.
[[noreturn]] void ForceOff(DoorRun& run)
{
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    SetTextWindow(1, 25);
    ClearScreen(output, visit);
    WriteColoured(output, visit, "Sysop has requested that you return to ", Colour::BrightRed);
    WriteColoured(output, visit, visit.BbsName, Colour::Yellow);
    WriteTextLine(output, visit);
    WriteTextLine(output, visit);
    output.LinesOnPage = 1;
    WriteTextLine(output, visit);
    WriteColoured(output, visit,
                  LeftQuote + " Closing " + visit.ProductTitle +
                      " Door and Returning to BBS -- Please Wait " + RightQuote,
                  Colour::BrightWhite);
    WriteTextLine(output, visit);
    RemoveGameLock(run);
    ClosePortIfRemote(visit);
    LogVisitEnd(run, "F10 (the sysop's force-off)");
    throw ProgramEnd{0};
}

// Writes no log line itself: RunDoorProgram has called LogFatalError before it runs this as its
// next step.
[[noreturn]] void FatalError(DoorRun& run, int errorNumber)
{
    const VisitState& visit = run.Visit;
    // An error before the colour set was chosen finds the table unfilled; the plain set shows
    // the message white on black and sends no colour codes.
    if (!run.Output.AnsiOn) {
        UsePlainColours(run.Output);
    }
    const std::string message = "Fatal Error:" + NumberText(errorNumber) + " in " +
                                visit.ProductTitle + " - Please notify SYSOP ";
    WriteColoured(run.Output, visit, message, Colour::BrightRed);
    RemoveGameLock(run);
    ClosePortIfRemote(visit);
    throw ProgramEnd{1};
}
