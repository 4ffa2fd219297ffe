/*
 * Checks the clock against itself, with no fixed date: the day number against the printed date,
 * and two readings of the time of day against the sleep between them.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

TEST(Clock, DateAndDayNumberAgree)
{
    const std::string date = TodayDate();
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '-');
    EXPECT_EQ(date[5], '-');
    // The date is cut up as month, day and year: "01-15-1995" gives 01, 15 and 1995.
    const std::chrono::year_month_day day{
        std::chrono::year{std::atoi(date.substr(6).c_str())},
        std::chrono::month{static_cast<unsigned>(std::atoi(date.substr(0, 2).c_str()))},
        std::chrono::day{static_cast<unsigned>(std::atoi(date.substr(3, 2).c_str()))}};
    ASSERT_TRUE(day.ok());
    EXPECT_EQ(TodayDayNumber(), std::chrono::sys_days{day}.time_since_epoch().count());
}

TEST(Clock, TimeOfDayIsSecondsSinceMidnightWithTheFraction)
{
    const double first = TimeOfDay();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 86400);
    SleepSeconds(0.05);
    const double later = TimeOfDay();
    if (later > first) { // not across midnight
        // The bound lies a little below the 0.05 seconds slept, to allow for coarse readings.
        EXPECT_GE(later - first, 0.04);
        EXPECT_LT(later - first, 2);
    }
}
