// Programs that share a game directory: one turn at a time at the directory, and a file held
// as a proof of life that ends with the program.
#pragma once

#include <functional>
#include <string_view>

// Runs the step as one turn among the programs that take turns at the same directory: no two
// run a turn at once (an exclusive lock of the directory, given up when the step ends or the
// program does, however it ends). While another program has its turn, waitMoment is called with
// the longest it may wait (the program's own wait, which also ends the moment the turn is free)
// until the turn is had or the seconds have passed: then false, and the step not run. Where the
// file system has no such lock the step just runs.
bool TakeTurnInDirectory(std::string_view dosPath, double seconds,
                         const std::function<void(double)>& waitMoment,
                         const std::function<void()>& step);

// Holds the file as a proof of life (a shared lock of it) for this program and the programs
// started in its place, until ReleaseHeldFile or the end of the last of them, however it ends.
// Nothing is held when the file is not there or the file system has no such locks.
void HoldFile(std::string_view dosPath);

// HoldFile in a program started in place of one that held the file: the hold handed over is
// taken over, so that it never lapses and hand-overs do not pile holds up.
void TakeOverHeldFile(std::string_view dosPath);

// Whether a running program of this machine (this one included) holds the file; false where
// the file system cannot tell.
bool FileHeld(std::string_view dosPath);

// Gives up the hold of HoldFile.
void ReleaseHeldFile();
