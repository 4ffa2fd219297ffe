#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/HandOverFiles.h"

#include "platform/Failures.h"

[[noreturn]] void HandOver(DoorRun& run, std::string_view programName)
{
    throw ProgramEnd{};
}

void CheckGameLock(DoorRun& run)
{}

void RemoveGameLock(DoorRun& run)
{}

[[noreturn]] void ShowGameInUse(DoorRun& run, std::string_view name, std::string_view node)
{
    throw ProgramEnd{};
}
