#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/Pauses.h"

#include "platform/Failures.h"

void MorePrompt(DoorRun& run)
{}

void PressEnter(DoorRun& run, int indent)
{}
