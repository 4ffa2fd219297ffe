// The door's events (F7, F8, F10 and the hang-up signal) and the time limit, acted on at the
// dialogue's safe points, and the waits of the screens.
#pragma once

struct DoorRun;

// Acts on the sysop keys pressed and the hang-up signal received since the last call:
// F7 and F8 return, F10 and a hang-up end the visit.
void HandlePendingEvents(DoorRun& run);

// Shows both screens as they stand and waits; a hang-up cuts the wait short. The sysop's keys
// act afterwards.
void WaitSeconds(DoorRun& run, double seconds);

// Returns when time is left, otherwise ends the visit with "TIME LIMIT EXCEEDED!".
void CheckTimeLimit(DoorRun& run);
