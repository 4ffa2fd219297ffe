// The three level files _TANGLO.LV1 to _TANGLO.LV3: validity test, reading and writing.
#pragma once

#include <string>
#include <string_view>

struct DoorRun;

// "_TANGLO.LV" and the level digit.
std::string LevelFileName(int level);
// True when the level file's validity sum is 98.
bool CheckLevelFile(DoorRun& run, int level);
// Fill the board from the level file.
void ReadLevelFile(DoorRun& run, int level);
// Write the board to the level file (created anew), end the line, clear LevelChanged.
void WriteLevelFile(DoorRun& run, int level);
// The same for a file of that name in the game directory.
void WriteBoardFile(DoorRun& run, std::string_view name);
// When LevelChanged is set: the "Updating Level" notice and WriteLevelFile of CurrentLevel.
void SaveLevelIfChanged(DoorRun& run);
