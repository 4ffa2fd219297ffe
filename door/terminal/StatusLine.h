// The sysop's status bar on rows 24 and 25 of the local screen, the caller's remaining time and
// the sysop's minute keys.
#pragma once

struct VisitState;

// Starts the visit's clock at the start of the program: the time of day and the steady clock.
void StartVisitClock(VisitState& visit);
// Seconds since the midnight before the visit's clock started, counted on the steady clock: the
// time of day as it was at the start, plus the steady time since.
double VisitNow(const VisitState& visit);
// The end of the caller's time as a time of day on the wall clock now, the form in which it
// goes to the next program of the visit: that one counts from its own wall clock, so the time
// left stays the same whatever steps the wall clock took during this one.
double VisitEndTimeOfDay(const VisitState& visit);
// INT((VisitEndTime - now) / 60).
long MinutesLeft(const VisitState& visit);

// Draw both status rows on the local screen and leave the window above them.
void DrawStatusRows(const VisitState& visit);
// Rewrite only the minutes on row 24.
void ShowMinutesLeft(const VisitState& visit);
// F7: one minute more.
void AddMinute(VisitState& visit);
// F8: one minute less.
void SubtractMinute(VisitState& visit);
