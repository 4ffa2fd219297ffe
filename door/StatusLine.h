// The sysop's status bar on rows 24 and 25 of the local screen, the caller's remaining time,
// the sysop's minute keys and the time limit.
#pragma once

struct DoorRun;
struct VisitState;

// Seconds since midnight of the visit's clock day: the time of day, plus a day for each
// midnight passed since the visit's clock started.
double VisitNow(const VisitState& visit);
// INT((VisitEndTime - now) / 60).
long MinutesLeft(const VisitState& visit);

// Draw both status rows (local screen only) and send the one line of blanks to the caller.
void DrawStatusLine(DoorRun& run);
// Rewrite only the minutes on row 24.
void ShowMinutesLeft(DoorRun& run);
// F7: one minute more.
void AddMinute(DoorRun& run);
// F8: one minute less.
void SubtractMinute(DoorRun& run);
// Returns when time is left, otherwise ends the visit with "TIME LIMIT EXCEEDED!".
void CheckTimeLimit(DoorRun& run);
