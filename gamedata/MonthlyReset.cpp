#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/MonthlyReset.h"

#include "platform/Failures.h"

void MonthlyReset(DoorRun& run)
{}

[[noreturn]] void ShowGameFull(DoorRun& run)
{
    throw ProgramEnd{};
}
