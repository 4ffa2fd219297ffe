#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/VisitStart.h"

#include "platform/Failures.h"

void StartVisit(DoorRun& run, const std::vector<std::string>& arguments)
{}

void SetUpVisit(DoorRun& run)
{}
