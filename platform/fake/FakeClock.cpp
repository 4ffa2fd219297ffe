// The stand-in clock: it starts at 01-15-1995 12:00:00 and moves only when told to, or when the
// program sleeps or a wait times out. Its steady time moves with it, except when a test steps
// the wall clock alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

constexpr double SecondsPerDay = 86400;

struct FakeClockState
{
    long DayNumber = 0; // days since 01-01-1970
    double Seconds = 0; // since midnight
    // Apart from the wall clock from the start, so that a deadline taken from the wall clock by
    // mistake shows.
    double Steady = 5000;
    double Slept = 0;
    std::function<void()> AtEachWait;
};

FakeClockState Clock;

long DaysFromDate(int year, int month, int day);
void DateFromDays(long days, int& year, int& month, int& day);

// Days since 01-01-1970 of a date of the Gregorian calendar.
long DaysFromDate(int year, int month, int day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. 01-15-1995 becomes year 1994, day 320 of it, and comes out as
    // day 9145.
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromDate: 9145 gives back era 4, year 394 of it, day 320, and so 01-15-1995.
void DateFromDays(long days, int& year, int& month, int& day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthPart = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
    month = static_cast<int>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
    // Needs month already set: January and February go back to the calendar year after their
    // March-based one.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

} // namespace

namespace fake {

void ResetClock()
{
    Clock = FakeClockState{};
    SetClock("01-15-1995", 12 * 3600);
}

// The steady time stays where it is: setting the date is a step of the wall clock.
void SetClock(std::string_view date, double timeOfDay)
{
    const std::string text(date);
    const int month = std::atoi(text.substr(0, 2).c_str());
    const int day = text.size() >= 5 ? std::atoi(text.substr(3, 2).c_str()) : 1;
    const int year = text.size() >= 10 ? std::atoi(text.substr(6, 4).c_str()) : 1995;
    Clock.DayNumber = DaysFromDate(year, month, day);
    Clock.Seconds = 0;
    StepWallClock(timeOfDay);
}

void AdvanceClock(double seconds)
{
    Clock.Steady += seconds;
    StepWallClock(seconds);
}

void StepWallClock(double seconds)
{
    const double total = Clock.Seconds + seconds;
    const double days = std::floor(total / SecondsPerDay);
    Clock.DayNumber += static_cast<long>(days);
    Clock.Seconds = total - days * SecondsPerDay;
}

void BeforeEachWait(std::function<void()> action)
{
    Clock.AtEachWait = std::move(action);
}

void RunWaitAction()
{
    if (Clock.AtEachWait) {
        Clock.AtEachWait();
    }
}

double SecondsSlept()
{
    return Clock.Slept;
}

} // namespace fake

double TimeOfDay()
{
    return Clock.Seconds;
}

std::string TodayDate()
{
    int year = 0;
    int month = 0;
    int day = 0;
    DateFromDays(Clock.DayNumber, year, month, day);
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
    return text;
}

long TodayDayNumber()
{
    return Clock.DayNumber;
}

double SteadySeconds()
{
    return Clock.Steady;
}

// As the real sleep, what is gathered for the caller goes out first, and a hang-up signal cuts
// it short.
void SleepSeconds(double seconds)
{
    FlushPort();
    fake::RunWaitAction();
    if (seconds > 0 && !HangupSignalled()) {
        Clock.Slept += seconds;
        fake::AdvanceClock(seconds);
    }
}
