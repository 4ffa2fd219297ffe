// The node's watch as the Linux console and the program start reach it: the screen sent to the
// watchers when it is drawn, and the watch handed across the start of the next program.
#pragma once

#include "platform/ScreenModel.h"

// Sends the screen to the watchers when it changed since they were sent it; nothing when no one
// watches.
void ShowScreenToWatchers(const ScreenModel& screen);

// Just before the exec of the next program of the visit: its socket and watchers go with it.
void HandWatchOver();

// The next program could not be started: the watch stays with this one.
void TakeWatchBack();
