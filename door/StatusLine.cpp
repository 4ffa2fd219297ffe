/*
 * Both time queries return zero, and the drawing, minute and limit calls return at once, leaving
 * the visit and the screens unchanged.
 */
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/StatusLine.h"

#include "platform/Failures.h"

double VisitNow(const VisitState& visit)
{
    return {};
}

long MinutesLeft(const VisitState& visit)
{
    return {};
}

void DrawStatusLine(DoorRun& run)
{}

void ShowMinutesLeft(DoorRun& run)
{}

void AddMinute(DoorRun& run)
{}

void SubtractMinute(DoorRun& run)
{}

void CheckTimeLimit(DoorRun& run)
{}
