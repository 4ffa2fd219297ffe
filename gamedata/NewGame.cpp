#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/NewGame.h"

#include "platform/Failures.h"

void StartNewGameIfNeeded(DoorRun& run)
{}

void CreatePlayerFile(DoorRun& run)
{}

void SeedLevels(DoorRun& run)
{}
