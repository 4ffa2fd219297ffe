#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/DoorExits.h"

#include "platform/Failures.h"

[[noreturn]] void LeaveDoor(DoorRun& run)
{
    throw ProgramEnd{};
}

[[noreturn]] void CloseDoor(DoorRun& run)
{
    throw ProgramEnd{};
}

[[noreturn]] void CarrierLost(DoorRun& run)
{
    throw ProgramEnd{};
}

[[noreturn]] void ForceOff(DoorRun& run)
{
    throw ProgramEnd{};
}

[[noreturn]] void FatalError(DoorRun& run, int errorNumber)
{
    throw ProgramEnd{};
}
