// The new champion's choice of the word that replaces the one just solved.
#pragma once

struct GameRun;

// After a correct guess at word n: the congratulation, the new word's entry and checks, its
// scrambling and the update of the word; does nothing unless WordSolved is set.
void ChooseNewWord(GameRun& run, int n);
