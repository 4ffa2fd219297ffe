// The game's work that the door runtime does at the start of a visit and at its ways out.
#pragma once

#include "gamedata/GameRun.h"

// Hands the game's work to the door runtime: at the start of the visit the scrambler is seeded
// from the time of day and the level set to 1; a continued visit keeps its record number only
// when it names a caller's record; before the orderly exit the date file is written;
// before a hand-over the player and date files are saved.
void RegisterGameWork(GameRun& run);
