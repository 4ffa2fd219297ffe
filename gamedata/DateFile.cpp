#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/DateFile.h"

#include "platform/Failures.h"

void ReadDateFile(DoorRun& run)
{}

void WriteDateFile(DoorRun& run)
{}
