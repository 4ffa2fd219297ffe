// The ways out of a visit: the orderly exit, the time limit, the inactivity exit, the carrier
// loss, the sysop's force-off and the fatal run-time error, each releasing the game lock and the
// caller's port. Their lines go out through the caller's output alone: a way out never pauses,
// acts on no sysop key and starts no other way out (only a lost carrier ends it early, as the
// carrier loss).
#pragma once

#include <string_view>

struct DoorRun;

// The exit status of a program that stops with its own report, before a visit has begun.
constexpr int ReportedStopStatus = 2;

// A stop before the visit has begun: the notice alone on the local screen, and the notice with
// the detail (when there is one) in one line on standard error and in the log for the node.
void ShowStopNotice(int node, std::string_view notice, std::string_view detail);

// The orderly exit: the program's own work before leaving, closing lines, lock released, port
// closed, program ended.
[[noreturn]] void LeaveDoor(DoorRun& run);
// "TIME LIMIT EXCEEDED!", a pause, then the orderly exit.
[[noreturn]] void LeaveForTimeLimit(DoorRun& run);
// "No input in 3 minutes!", a pause, then the orderly exit.
[[noreturn]] void LeaveForInactivity(DoorRun& run);
// Port closed, lock released, local screen cleared, program ended.
[[noreturn]] void CloseDoor(DoorRun& run);
// The caller is gone: local notice only, lock released.
[[noreturn]] void CarrierLost(DoorRun& run);
// F10: the sysop sends the caller back to the BBS.
[[noreturn]] void ForceOff(DoorRun& run);
// "Fatal Error:" with the error number; lock released, port closed, exit status 1.
[[noreturn]] void FatalError(DoorRun& run, int errorNumber);
