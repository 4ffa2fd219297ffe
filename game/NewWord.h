// The new champion's choice of the word that replaces the one just solved.
#pragma once

struct DoorRun;

// After a correct guess at word n: the congratulation, the new word's entry and checks, its
// scrambling and the update of the word; does nothing unless WordSolved is set.
void ChooseNewWord(DoorRun& run, int n);
