// The clock on Linux: local time through clock_gettime and localtime_r (so that libfaketime
// can set it), and sleeping that a hang-up signal cuts short.
#include "platform/Clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <poll.h>

#include "platform/Console.h"
#include "platform/SerialPortKit.h"
#include "platform/real/Terminals.h"

namespace {

std::tm LocalNow(double& fraction);

std::tm LocalNow(double& fraction)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    fraction = static_cast<double>(now.tv_nsec) / 1e9;
    return local;
}

} // namespace

double TimeOfDay()
{
    double fraction = 0;
    const std::tm local = LocalNow(fraction);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

std::string TodayDate()
{
    double fraction = 0;
    const std::tm local = LocalNow(fraction);
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

long TodayDayNumber()
{
    double fraction = 0;
    std::tm date = LocalNow(fraction);
    date.tm_hour = 0;
    date.tm_min = 0;
    date.tm_sec = 0;
    date.tm_isdst = 0;
    return static_cast<long>(timegm(&date) / 86400);
}

// What is gathered for the screen and the line goes out first. With the hang-up pipe the
// sleep is a poll on it, so a signal that comes just before the sleep still cuts it short.
void SleepSeconds(double seconds)
{
    PresentScreen();
    FlushPort();
    if (seconds <= 0 || HangupSignalled()) {
        return;
    }
    const int signalFd = HangupSignalDescriptor();
    if (signalFd >= 0) {
        pollfd wanted{signalFd, POLLIN, 0};
        poll(&wanted, 1, static_cast<int>(std::ceil(seconds * 1000)));
        return;
    }
    timespec left{static_cast<time_t>(seconds),
                  static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !HangupSignalled()) {
    }
}
