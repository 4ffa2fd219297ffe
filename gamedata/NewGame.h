// A new game: the fresh player file and the three levels seeded from the built-in words.
#pragma once

#include <array>
#include <string_view>

struct DoorRun;

extern const std::array<std::string_view, 45> SeedWordList;

// A new game when the player file is missing or holds 10 bytes or fewer.
void StartNewGameIfNeeded(DoorRun& run);
// 300 free records under "Creating Player Stats...", then the date file.
void CreatePlayerFile(DoorRun& run);
// The three level files from the seed words, each scrambled.
void SeedLevels(DoorRun& run);
