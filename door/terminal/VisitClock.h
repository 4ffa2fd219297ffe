// The visit's clock, the one place that says when the caller's time is up: the end of a new
// visit from the drop file, the end that goes into the hand-over file and comes out of it, the
// minutes left, the sysop's F7 and F8, the four minutes of the time-limit notice, and how long
// the caller's line may hold back what is sent. Every deadline of the run counts on the steady
// clock from the program's start, so that a visit across midnight keeps its limits and a step of
// the wall clock moves none of them.
#pragma once

struct DropFileFields;
struct VisitState;

// A visit that sees no key for this long ends (the inactivity exit).
constexpr double InactivitySeconds = 180;
// A wait for a deadline lasts this much longer, so that the deadline has passed when it ends.
constexpr double JustPast = 0.01;

// Starts the visit's clock at the start of the program: the time of day and the steady clock.
void StartVisitClock(VisitState& visit);
// Seconds since the midnight before the visit's clock started, counted on the steady clock: the
// time of day as it was at the start, plus the steady time since.
double VisitNow(const VisitState& visit);
// Whether the caller's time is up.
bool TimeIsUp(const VisitState& visit);
// INT((VisitEndTime - now) / 60).
long MinutesLeft(const VisitState& visit);
// The same at a moment of the visit's clock (VisitNow).
long MinutesLeftAt(const VisitState& visit, double now);
// Seconds from that moment until the minutes left are one fewer.
double SecondsToNextMinute(const VisitState& visit, double now);

// The seconds left of the drop file (line 18) as the door counts them: 999 minutes where the BBS
// gives no usable figure (line 19 past 999 or under 2 minutes, or line 18 under three digits).
double DropFileSecondsLeft(const DropFileFields& drop);
// The end of a new visit: the seconds left from now, at most 9600.
void SetNewVisitEnd(VisitState& visit, double secondsLeft);
// The end of a continued visit from the time of day that the hand-over file holds, at most the
// 9600 seconds from now that a new visit can have.
void SetHandedOverVisitEnd(VisitState& visit, double endTimeOfDay);
// The end of the caller's time as a time of day on the wall clock now, the form in which it
// goes to the next program of the visit: that one counts from its own wall clock, so the time
// left stays the same whatever steps the wall clock took during this one.
double VisitEndTimeOfDay(const VisitState& visit);

// F7: one minute more.
void AddMinute(VisitState& visit);
// F8: one minute less.
void SubtractMinute(VisitState& visit);
// The time-limit way out: four minutes more for its notice and closing lines.
void AllowTimeToLeave(VisitState& visit);

// Lets what the caller's line holds back (XOFF) wait until the visit would end of itself: the
// inactivity exit counted from now (VisitNow), or the time limit when that comes first.
void LimitHeldOutput(const VisitState& visit, double now);
