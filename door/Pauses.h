// The Enter pause ("Press [").
#pragma once

struct DoorRun;

// Two line ends, the Enter pause after indent blanks, and the wait for Enter.
void PressEnter(DoorRun& run, int indent);
