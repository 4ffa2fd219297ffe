// The records of one run of the game or maintenance program: the door's run with the game's
// records beside it.
#pragma once

#include "door/DoorRun.h"
#include "gamedata/GameRecords.h"

struct GameRun : DoorRun
{
    GameState Game;
};
