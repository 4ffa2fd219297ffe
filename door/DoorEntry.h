// The entry of both door programs: the start of the visit and the one place where every
// run-time error, carrier loss and program end is caught.
#pragma once

struct DoorRun;

// Starts the visit, then runs continueVisit (the lock check and the game, or maintenance).
// Returns the program's exit status.
int RunDoorProgram(int argc, char** argv, void (*continueVisit)(DoorRun& run));
