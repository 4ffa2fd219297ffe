// The proof that a program was started by a Tanglo program of the same visit, which alone may
// hand it the local keys and the screen: a random token in the environment that matches the
// one in a file only the door's user can read, taken away by the program that checks it.
#pragma once

#include <string>

// The environment variable that carries the token across the start of a program.
constexpr const char* HandOverProofVariable = "TANGLO_HANDOVER";

// The name of this process's proof file.
std::string HandOverProofFileName();

// Writes a fresh token into this process's proof file in the current directory and into the
// environment, for the program about to be started in its place (the exec keeps the process);
// false, and no token in the environment, when the file cannot be made.
bool LeaveHandOverProof();

// Takes the proof away again: the program could not be started.
void WithdrawHandOverProof();

// Whether the token in the environment matches this process's proof file; the file is then
// removed, so that the token is good for one start only. The variable is removed either way.
bool TakeHandOverProof();

// What this program's check of its proof found (false before it is checked): the watchers of
// the visit are taken over on the same proof as the keys and the screen.
bool HandOverProven();
