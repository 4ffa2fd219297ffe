// The visit's clock on its own, linked with the terminal layer and the fake platform alone: the
// time limit from the drop file, the end handed over between programs across midnight and wall
// clock steps, the minutes left and the time-limit notice's four minutes.
#include "door/terminal/VisitClock.h"

#include <gtest/gtest.h>

#include "door/terminal/VisitState.h"
#include "platform/Clock.h"
#include "platform/fake/FakePlatform.h"

namespace {

class VisitClockTest : public ::testing::Test
{
  protected:
    // Every test begins on a fresh platform, the clock at 12:00, the visit's clock started.
    fake::FreshPlatform Platform;

    void SetUp() override
    {
        StartVisitClock(Visit);
    }

    VisitState Visit;
};

TEST_F(VisitClockTest, DropFileGivesTheSecondsLeftOr999Minutes)
{
    const struct
    {
        const char* Name;
        const char* SecondsLine;
        const char* MinutesLine;
        double Seconds;
    } Cases[] = {
        {"an hour", "3600", "60", 3600},
        {"more than 999 minutes", "60000", "1000", 59940},
        {"under three digits", "99", "60", 59940},
        {"under two minutes", "100", "1", 59940},
        {"no figure", "", "", 59940},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        DropFileFields drop;
        drop.SecondsLeft = c.SecondsLine;
        drop.MinutesLeft = c.MinutesLine;
        EXPECT_EQ(DropFileSecondsLeft(drop), c.Seconds);
    }
}

TEST_F(VisitClockTest, NewVisitEndsBeforeItsLastSecondAndWithin160Minutes)
{
    const struct
    {
        double SecondsLeft;
        double EndsIn;
    } Cases[] = {{3600, 3599}, {9600, 9599}, {9601, 9600}, {59940, 9600}, {-1e9, -86400}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.SecondsLeft);
        SetNewVisitEnd(Visit, c.SecondsLeft);
        EXPECT_DOUBLE_EQ(Visit.VisitEndTime - VisitNow(Visit), c.EndsIn);
    }
}

TEST_F(VisitClockTest, MinutesLeftRoundDownAndTheLimitPassesAfterItsSecond)
{
    Visit.VisitEndTime = VisitNow(Visit) + 119;
    EXPECT_EQ(MinutesLeft(Visit), 1);
    fake::AdvanceClock(60);
    EXPECT_EQ(MinutesLeft(Visit), 0);
    fake::AdvanceClock(59);
    EXPECT_FALSE(TimeIsUp(Visit));
    fake::AdvanceClock(1);
    EXPECT_TRUE(TimeIsUp(Visit));
    EXPECT_EQ(MinutesLeft(Visit), -1);
    AllowTimeToLeave(Visit);
    EXPECT_EQ(MinutesLeft(Visit), 4);
    AddMinute(Visit);
    EXPECT_EQ(MinutesLeft(Visit), 5);
    SubtractMinute(Visit);
    SubtractMinute(Visit);
    EXPECT_EQ(MinutesLeft(Visit), 3);
}

// The end goes to the next program as a time of day of the wall clock, and that program counts
// on from its own: the time left is the same whatever the wall clock did in between, after a
// midnight too; an end written by an older version, from an earlier program's midnight, or a
// corrupt one, lands within a day of now.
TEST_F(VisitClockTest, HandedOverEndKeepsTheTimeLeft)
{
    const struct
    {
        const char* Name;
        double WallStep;    // the wall clock's step during the first program
        double StartOfNext; // the time of day at which the next program starts
    } Cases[] = {
        {"same day", 0, 43200 + 60},
        {"wall clock an hour back", -3600, 43200 - 3600 + 60},
        {"wall clock two days on", 2 * 86400, 43200 + 60},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        fake::ResetPlatform();
        StartVisitClock(Visit);
        SetNewVisitEnd(Visit, 1801);
        fake::StepWallClock(c.WallStep);
        fake::AdvanceClock(60);
        const double handedOver = VisitEndTimeOfDay(Visit);
        VisitState next;
        fake::SetClock("01-15-1995", c.StartOfNext);
        StartVisitClock(next);
        SetHandedOverVisitEnd(next, handedOver);
        EXPECT_NEAR(next.VisitEndTime - VisitNow(next), 1740, 1e-6);
    }
    for (const double end : {600.0 + 86400, 1e30, 3.402823e38, -3.402823e38}) {
        SCOPED_TRACE(end);
        fake::SetClock("01-15-1995", 600);
        VisitState next;
        StartVisitClock(next);
        SetHandedOverVisitEnd(next, end);
        EXPECT_LE(next.VisitEndTime, 600 + 43200);
        EXPECT_GE(next.VisitEndTime, 600 - 86400);
    }
}

} // namespace
