// The level board: the 15 scrambled words with their champions, solving and examining.
#pragma once

struct DoorRun;

// Draws the board of CurrentLevel and carries out the caller's commands until the caller
// leaves it; returns the level asked for next (1 to 3), or 0 for the main menu.
int ShowBoard(DoorRun& run);
// One attempt at word n (1 to 15).
void SolveWord(DoorRun& run, int n);
// The spaced-out view of word n's scrambled form.
void ExamineWord(DoorRun& run, int n);
