// The records of one run of the game or maintenance program: the door's run with the game's
// records beside it, and the game's work that the door runtime does at the start and the ways out.
#pragma once

#include "door/DoorRun.h"
#include "gamedata/GameRecords.h"

struct GameRun : DoorRun
{
    GameState Game;
};

// Hands the game's work to the door runtime: at the start of the visit the scrambler is seeded
// from the time of day and the level set to 1; a continued visit keeps its record number only
// when it names a caller's record; before the orderly exit the date file is written;
// before a hand-over the player and date files are saved.
void RegisterGameWork(GameRun& run);
