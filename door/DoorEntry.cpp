#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/DoorEntry.h"

#include "platform/Failures.h"

int RunDoorProgram(int argc, char** argv, void (*continueVisit)(DoorRun& run))
{
    return {};
}
