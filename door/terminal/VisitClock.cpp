// The visit's clock: when the caller's time is up, and every form in which the door keeps it.
#include "door/terminal/VisitClock.h"

#include <algorithm>
#include <cmath>

#include "door/terminal/VisitState.h"
#include "platform/Clock.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"

namespace {

constexpr double LongestVisit = 9600;
constexpr double SecondsPerDay = 86400;
// What the door counts where the drop file gives no usable time: 999 minutes.
constexpr double NoUsableTime = 59940;
// The time-limit notice and the closing lines get this long.
constexpr double SecondsToLeave = 240;

double NoFurtherBackThanADay(double visitEndTime, double now);

// An end of the visit further back than a day counts as a day back: the time is up either way,
// and the minutes left stay within what the status line can count.
double NoFurtherBackThanADay(double visitEndTime, double now)
{
    return std::max(visitEndTime, now - SecondsPerDay);
}

} // namespace

void StartVisitClock(VisitState& visit)
{
    visit.ClockStartTime = TimeOfDay();
    visit.ClockStartSteady = SteadySeconds();
}

double VisitNow(const VisitState& visit)
{
    return visit.ClockStartTime + (SteadySeconds() - visit.ClockStartSteady);
}

bool TimeIsUp(const VisitState& visit)
{
    return VisitNow(visit) > visit.VisitEndTime;
}

long MinutesLeft(const VisitState& visit)
{
    return MinutesLeftAt(visit, VisitNow(visit));
}

long MinutesLeftAt(const VisitState& visit, double now)
{
    return static_cast<long>(std::floor((visit.VisitEndTime - now) / 60.0));
}

double SecondsToNextMinute(const VisitState& visit, double now)
{
    const double left = visit.VisitEndTime - now;
    return left - 60.0 * std::floor(left / 60.0);
}

double DropFileSecondsLeft(const DropFileFields& drop)
{
    const double minutesLeft = Val(drop.MinutesLeft);
    if (minutesLeft > 999 || drop.SecondsLeft.size() < 3 || minutesLeft < 2) {
        return NoUsableTime;
    }
    return Val(drop.SecondsLeft);
}

void SetNewVisitEnd(VisitState& visit, double secondsLeft)
{
    const double now = VisitNow(visit);
    visit.VisitEndTime = NoFurtherBackThanADay(now + secondsLeft - 1, now);
    if (secondsLeft > LongestVisit) {
        visit.VisitEndTime = now + LongestVisit;
    }
}

void SetHandedOverVisitEnd(VisitState& visit, double endTimeOfDay)
{
    // The end is a time of day of the wall clock as the previous program handed over; a file
    // that counts from the midnight of an earlier program's start (as older versions wrote it)
    // has its end more than a day ahead of today's clock after a midnight.
    // The days are taken off in one step, by the remainder: a corrupt, huge value must neither
    // keep the start busy nor, rounded, land far from today.
    const double now = TimeOfDay();
    double end = endTimeOfDay;
    const double excess = end - now - SecondsPerDay / 2;
    if (excess > 0) {
        const double intoDay = std::fmod(excess, SecondsPerDay);
        end = now + SecondsPerDay / 2 + (intoDay > 0 ? intoDay - SecondsPerDay : 0);
    }
    end = NoFurtherBackThanADay(end, now);
    // The file is outside text too: a continued visit never has more time than a new one can.
    end = std::min(end, now + LongestVisit);
    // From the wall clock's time of day to this program's clock, which counts on steadily.
    visit.VisitEndTime = end + (VisitNow(visit) - now);
}

double VisitEndTimeOfDay(const VisitState& visit)
{
    return TimeOfDay() + (visit.VisitEndTime - VisitNow(visit));
}

void AddMinute(VisitState& visit)
{
    visit.VisitEndTime += 60;
}

void SubtractMinute(VisitState& visit)
{
    visit.VisitEndTime -= 60;
}

void AllowTimeToLeave(VisitState& visit)
{
    visit.VisitEndTime = VisitNow(visit) + SecondsToLeave;
}

void LimitHeldOutput(const VisitState& visit, double now)
{
    if (!visit.LocalMode) {
        const double end = std::min(now + InactivitySeconds, visit.VisitEndTime);
        SetSendDeadline(end - now + JustPast);
    }
}
