#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/Clock.h"
#include "platform/Failures.h"

double TimeOfDay()
{
    return {};
}

std::string TodayDate()
{
    return {};
}

long TodayDayNumber()
{
    return {};
}

void SleepSeconds(double seconds)
{}
