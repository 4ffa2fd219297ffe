// The clock on Linux: local time through clock_gettime and localtime_r (so that libfaketime
// can set it), the steady clock, and sleeping that a hang-up signal cuts short.
#include "platform/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/Console.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

namespace {

// The local time of the last whole second asked for, so that the many looks at the clock
// within one second cost a clock_gettime each and no conversion.
struct SecondCache
{
    bool Valid = false;
    time_t Second = 0;
    std::tm Local{};
    long DayNumber = 0;
    time_t SameDayUntil = 0; // before this second the date is surely still DayNumber's
};

// How far from midnight the date is taken as known without a precise look at the clock: more
// than any change of summer time, and more than the coarse clock ever lags.
constexpr time_t MidnightMargin = 3 * 3600;

SecondCache LastSecond;

const SecondCache& LocalNow(double& fraction);

const SecondCache& LocalNow(double& fraction)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    fraction = static_cast<double>(now.tv_nsec) / 1e9;
    if (!LastSecond.Valid || now.tv_sec != LastSecond.Second) {
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        std::tm date = local;
        date.tm_hour = 0;
        date.tm_min = 0;
        date.tm_sec = 0;
        date.tm_isdst = 0;
        LastSecond.Valid = true;
        LastSecond.Second = now.tv_sec;
        LastSecond.Local = local;
        LastSecond.DayNumber = static_cast<long>(timegm(&date) / 86400);
        const long secondOfDay = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
        LastSecond.SameDayUntil = now.tv_sec + (86400 - secondOfDay) - MidnightMargin;
    }
    return LastSecond;
}

} // namespace

double TimeOfDay()
{
    double fraction = 0;
    const std::tm& local = LocalNow(fraction).Local;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::string TodayDate()
{
    double fraction = 0;
    const std::tm& local = LocalNow(fraction).Local;
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

// The date changes only at midnight: far enough from it, the coarse clock (cheaper to read,
// and a few milliseconds behind at the most) shows that the day is still the one known.
long TodayDayNumber()
{
    timespec coarse{};
    if (LastSecond.Valid && clock_gettime(CLOCK_REALTIME_COARSE, &coarse) == 0 &&
        coarse.tv_sec >= LastSecond.Second && coarse.tv_sec < LastSecond.SameDayUntil) {
        return LastSecond.DayNumber;
    }
    double fraction = 0;
    return LocalNow(fraction).DayNumber;
}

double SteadySeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What is gathered for the line and the screen goes out first.
void SleepSeconds(double seconds)
{
    FlushPort();
    PresentScreen();
    SleepUntilHangup(seconds);
}
