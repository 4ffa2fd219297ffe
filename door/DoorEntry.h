// The entry of both door programs: the start of the visit and the one place where every
// run-time error, carrier loss and program end is caught.
#pragma once

#include <functional>

struct DoorRun;

// Starts the visit in run (owned by the program's entry, which has registered its own work in
// run.Hooks), then runs continueVisit (the lock check and the game, or maintenance). Returns the
// program's exit status.
int RunDoorProgram(int argc, char** argv, DoorRun& run, const std::function<void()>& continueVisit);
