// The turn of the month, which frees every caller's record, and the game-full notice.
#pragma once

struct DoorRun;

void MonthlyReset(DoorRun& run);
[[noreturn]] void ShowGameFull(DoorRun& run);
