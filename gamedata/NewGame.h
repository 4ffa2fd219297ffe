// A new game: the fresh player file and the three levels seeded from the built-in words.
#pragma once

#include <array>
#include <string_view>

struct GameRun;

extern const std::array<std::string_view, 45> SeedWordList;

// Puts a new game cut off part-way in place or drops it, then starts a new game when the
// player file is missing or holds 10 bytes or fewer.
void StartNewGameIfNeeded(GameRun& run);
// "Creating Player Stats..." and the seeding of the three levels; the new player file, levels
// and date file take the place of the old ones together at the end, so that a game cut off
// part-way is the old one or the new one, never a mixture.
void StartNewGame(GameRun& run);
// 300 free records under "Creating Player Stats...", put in place of the old player file in
// one step, then the date file.
void CreatePlayerFile(GameRun& run);
