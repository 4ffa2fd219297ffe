#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/DoorEvents.h"

#include "platform/Failures.h"

void HandlePendingEvents(DoorRun& run)
{}

void WaitSeconds(DoorRun& run, double seconds)
{}
