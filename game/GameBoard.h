// The level board: the 15 scrambled words with their champions, solving and examining.
#pragma once

struct GameRun;

// Draws the board of CurrentLevel and carries out the caller's commands until the caller
// leaves it; returns the level asked for next (1 to 3), or 0 for the main menu.
int ShowBoard(GameRun& run);
// One attempt at word n (1 to 15).
void SolveWord(GameRun& run, int n);
// The spaced-out view of word n's scrambled form.
void ExamineWord(GameRun& run, int n);
