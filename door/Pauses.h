// The page pause ("More: [") that full pages call, and the Enter pause ("Press [").
#pragma once

struct DoorRun;

enum class Listing
{
    Paged,
    Nonstop,
    Stopped
};

// The page pause; called by WriteLine when a page is full.
void MorePrompt(DoorRun& run);
// Two line ends, the Enter pause after indent blanks, and the wait for Enter.
void PressEnter(DoorRun& run, int indent);
