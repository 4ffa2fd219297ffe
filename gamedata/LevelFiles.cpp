#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/LevelFiles.h"

#include "platform/Failures.h"

std::string LevelFileName(int level)
{
    return {};
}

bool CheckLevelFile(DoorRun& run, int level)
{
    return {};
}

void ReadLevelFile(DoorRun& run, int level)
{}

void WriteLevelFile(DoorRun& run, int level)
{}

void SaveLevelIfChanged(DoorRun& run)
{}
