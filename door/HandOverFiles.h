// The small files that carry a visit from one program to the next, the hand-over between the
// game and the maintenance program, and the caller's entrance past the one-caller game lock.
#pragma once

#include <string>
#include <string_view>

struct DoorRun;

// Does the program's own work before a hand-over (the game saves the player and date files),
// writes the start file and the visit file, releases the port and starts the named program,
// passing it "1" and StartParam.
[[noreturn]] void HandOver(DoorRun& run, std::string_view programName);

// Takes the game lock for the visit (door/GameLockHold), its turn waited for as the visit's
// waits, and returns; or shows who holds it and ends the program.
void CheckGameLock(DoorRun& run);
// Tells the caller who is playing on which node and ends the program.
[[noreturn]] void ShowGameInUse(DoorRun& run, std::string_view name, std::string_view node);
