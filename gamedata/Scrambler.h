// Word scrambling: a random arrangement of a word's letters that is never the word itself.
#pragma once

#include "gamedata/GameRecords.h"

struct GameRun;

void SeedRandom(RandomSource& random, double timeOfDay);
// A uniform draw in [0, 1).
double NextRandom(RandomSource& random);

// Set Scrambled of word n (1 to 15) from its Answer.
void ScrambleWord(GameRun& run, int n);
// The "Scrambling Word #" banner, a reseed and ScrambleWord.
void RescrambleWord(GameRun& run, int n);
// Show the word and its scrambled form and scramble again while the answer is "Y".
void OfferRescramble(GameRun& run, int n);
