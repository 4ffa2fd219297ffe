// The game's entry after the lock check, the main menu and the choice of a level.
#pragma once

struct GameRun;

// Prepares the game data for the visit and runs the main menu; never returns.
[[noreturn]] void RunGame(GameRun& run);
// The menu loop.
[[noreturn]] void MainMenu(GameRun& run);
// Tests and loads the level, then shows its board, and the next level's while the caller
// switches levels; returns to the menu when the caller leaves the board or a level file is
// invalid.
void PlayLevel(GameRun& run, int level);
// True when the caller may start the maintenance program: the door sysop or the BBS sysop.
bool CallerIsSysop(const GameRun& run);
