// The turn of the month, which frees every caller's record, and the game-full notice.
#pragma once

struct GameRun;

void MonthlyReset(GameRun& run);
[[noreturn]] void ShowGameFull(GameRun& run);
