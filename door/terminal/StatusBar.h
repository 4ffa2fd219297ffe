// The sysop's status bar on rows 24 and 25 of the local screen, with the caller's minutes left
// (door/terminal/VisitClock counts them).
#pragma once

struct VisitState;

// Draw both status rows on the local screen and leave the window above them.
void DrawStatusRows(const VisitState& visit);
// Rewrite only the minutes on row 24.
void ShowMinutesLeft(const VisitState& visit);
