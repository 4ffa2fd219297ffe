// The score screen: the top score of record 1 and the month's ten best callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct GameRun;

// Score and name (25 characters as stored) of every player record, by position 1 to 300;
// after LoadRanking positions 2 to 300 are in ascending order of score, the k-th best caller
// at position 301 - k.
struct Ranking
{
    std::array<std::int32_t, 301> Scores{};
    std::array<std::string, 301> Names{};
};

// Reads every record of the player file and sorts positions 2 to 300 by score.
Ranking LoadRanking(GameRun& run);
// Draws the score screen and waits for Enter.
void ShowTopTen(GameRun& run);
