// The records of one run of a door program, owned by its entry and passed to every operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/DoorHooks.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/VisitState.h"

// How the lines of a listing meet a full page: with the page pause, going on without it, or
// (the caller's "S" at the pause) stopped.
enum class Listing
{
    Paged,
    Nonstop,
    Stopped
};

// The door's help text, as loaded from a help file and prepared for display.
struct HelpText
{
    std::vector<std::string> HelpLines; // HelpLines[0] is help line 1
    int HelpLineCount = 0;
};

// The caller's player values, which a visit carries from one door program to the next in
// _TANGLO.TMP; the game fills them from its player file.
struct PlayerValues
{
    std::string Name;
    std::int32_t Score = 0;
    int RecordNumber = 0;
    int FoundRecord = 0;
};

struct DoorRun
{
    VisitState Visit;
    CallerOutput Output;
    Listing ListingMode = Listing::Paged;
    HelpText Help;
    PlayerValues Player;
    // The door program's own work at the start and the ways out, registered by its entry.
    DoorHooks Hooks;
    // Set once the visit has taken the game lock or found its own (door/GameLockHold); only
    // such a visit removes it.
    bool HoldsLock = false;
    // Set once the visit's end is in the visit log, which names one reason: a carrier lost while
    // the fatal-error line goes out leaves the fatal error's.
    bool EndLogged = false;
    // Why an orderly exit ends the visit, for the visit log ("quit" when not set).
    std::string EndReason;
    // Set once the start of the run has read its hand-over files; a run-time error before then
    // stops the program with a plain notice on the local screen instead of the fatal-error line.
    bool ErrorHandlerReady = false;
    // Keys read ahead of the key wait: a caller's escape sequence not yet whole, and the keys of
    // both keyboards that came while the start of the visit asked the caller's terminal.
    KeysAhead Ahead;
};
