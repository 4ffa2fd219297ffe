// The records of one run of a door program, owned by its entry and passed to every operation.
#pragma once

#include <cstdint>
#include <string>

#include "door/CallerOutput.h"
#include "door/CallerTerminal.h"
#include "door/DoorHooks.h"
#include "door/HelpViewer.h"
#include "door/Pauses.h"
#include "door/VisitState.h"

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
    // Set once CheckGameLock has taken the lock (or found this visit's own lock); only such a
    // visit removes it.
    bool HoldsLock = false;
    // Set once a way out of the visit has begun (the time limit, the inactivity exit, LeaveDoor,
    // the game-full and game-in-use notices, and the three below): its lines never stop at a
    // page pause, which nobody would answer, and neither the time limit nor the inactivity exit
    // starts a second way out inside them.
    bool WayOutBegun = false;
    // Set while ForceOff, CarrierLost or FatalError runs, so that a sysop key pressed during
    // their closing lines does not start another way out.
    bool EndingVisit = false;
    // Set once the visit's end is in the visit log.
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
