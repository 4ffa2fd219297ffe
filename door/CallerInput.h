// Keyboard input from the caller's line and the local keyboard together: lines, single keys,
// the page-pause answer and the wait for Enter, with echo and the inactivity watch.
#pragma once

#include <string>
#include <string_view>

struct DoorRun;

// The typed line in upper case, 0 to 255 characters, without the Enter.
std::string ReadLine(DoorRun& run, std::string_view prompt);
// One key (never Enter or a blank); with navigationKeys the local cursor keys become
// "P", "N", "U", "D", "F", "L".
std::string ReadKey(DoorRun& run, std::string_view prompt, bool navigationKeys = false);
// Enter (character 13), "N" or "S", rubbing out the page-pause prompt.
std::string ReadPauseAnswer(DoorRun& run);
// Returns when Enter is pressed.
void WaitForEnter(DoorRun& run);
// Lets what the caller's line holds back (XOFF) wait until the visit would end of itself: the
// inactivity exit counted from now (VisitNow), or the time limit when that comes first.
void LimitHeldOutput(const DoorRun& run, double now);
