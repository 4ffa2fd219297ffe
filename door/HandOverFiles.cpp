// The hand-over of a running visit between the game and the maintenance program, and the
// caller's entrance past the one-caller game lock: the lock's turn waited for as the visit's
// waits (door/GameLockHold takes the lock), the notice of a game in use.
#include "door/HandOverFiles.h"

#include <optional>
#include <string>
#include <string_view>

#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/GameLockHold.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"
#include "platform/ProgramStart.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"
#include "platform/crossing/CrossingFiles.h"

namespace {

void WaitForTurn(DoorRun& run, double seconds);

// Waits a moment for another program's turn to end, as every wait of the visit does: the
// sysop's keys and a hang-up act, a lost carrier ends the visit, and what is typed meanwhile is
// kept for the first input.
void WaitForTurn(DoorRun& run, double seconds)
{
    HandlePendingEvents(run);
    KeepKeysTypedMeanwhile(run.Ahead, run.Visit);
    WaitForInput(seconds, !run.Visit.LocalMode);
    HandlePendingEvents(run);
    KeepKeysTypedMeanwhile(run.Ahead, run.Visit);
}

} // namespace

[[noreturn]] void HandOver(DoorRun& run, std::string_view programName)
{
    const VisitState& visit = run.Visit;
    const PlayerValues& player = run.Player;
    RunHook(run.Hooks.BeforeHandOver, run);
    WriteStartFile(visit.GameDir, true, visit.StartParam);
    WriteVisitFile(visit.GameDir,
                   {visit.StartParam, VisitEndTimeOfDay(visit), player.FoundRecord, player.Score,
                    player.RecordNumber, player.Name, visit.GraphicsMode});
    if (!visit.LocalMode) {
        ClosePort();
    }
    LogVisitEvent(run, "hand-over to " + std::string(programName));
    // The lock stays: the continued visit finds it as its own.
    StartProgram(programName, {"1", visit.StartParam});
}

void CheckGameLock(DoorRun& run)
{
    const std::optional<LockHolder> holder =
        TakeVisitLock(run, [&](double seconds) { WaitForTurn(run, seconds); });
    if (holder) {
        ShowGameInUse(run, holder->Name, holder->Node); // outside the turn: it waits 5 seconds
    }
}

[[noreturn]] void ShowGameInUse(DoorRun& run, std::string_view name, std::string_view node)
{
    // Another node's caller is inside the game: the notice writes through the caller's output
    // alone, so that no time limit inside it leaves by LeaveDoor, which writes the game's date
    // file.
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    // The holder's name and node come from the lock file, which another program wrote from its
    // drop file: characters only, and the name cut so that the notice stays on its line.
    const std::string inUse = visit.ProductTitle + " is currently in use by ";
    const std::string onNode = " on Node #" + OutsideText(node);
    const std::size_t taken = inUse.size() + onNode.size();
    const std::string notice =
        inUse + OutsideText(name, taken < LineWidth ? LineWidth - taken : 0) + onNode;
    ClearScreen(output, visit);
    WriteTextLine(output, visit);
    WriteTextLine(output, visit);
    WriteColoured(output, visit, CenterText(notice.substr(0, LineWidth)), Colour::BrightRed);
    WriteTextLine(output, visit);
    WriteTextLine(output, visit);
    ShowAndWait(2);
    WriteColoured(output, visit, CenterText("Please try back in a little while!"),
                  Colour::BrightGreen);
    ShowAndWait(3);
    if (!visit.LocalMode) {
        ClosePort();
    }
    LogVisitEnd(run, "game in use by " + std::string(name) + " on node " + std::string(node));
    throw ProgramEnd{0};
}
