// The three level files _TANGLO.LV1 to _TANGLO.LV3: validity test, reading and writing.
#pragma once

#include <string>
#include <string_view>

struct GameRun;

// "_TANGLO.LV" and the level digit.
std::string LevelFileName(int level);
// True when the level file's validity sum is 98.
bool CheckLevelFile(GameRun& run, int level);
// Fill the board from the level file; its words and names as characters only (each control byte
// a "?").
void ReadLevelFile(GameRun& run, int level);
// Write the board to the level file (created anew), end the line, clear LevelChanged.
void WriteLevelFile(GameRun& run, int level);
// The same for a file of that name in the game directory.
void WriteBoardFile(GameRun& run, std::string_view name);
// When LevelChanged is set: the "Updating Level" notice and WriteLevelFile of CurrentLevel.
void SaveLevelIfChanged(GameRun& run);
