// The player file _TANGLO.PLA: 300 records of 29 bytes, record 1 the top score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamedata/GameRecords.h"

struct GameRun;

constexpr long PlayerRecordLength = 29;
constexpr int PlayerRecordCount = 300;
// A player file of this many bytes or fewer holds no game.
constexpr long LongestEmptyPlayerFile = 10;

// Name blank-padded or cut to 25 characters, score low byte first.
std::string EncodePlayerRecord(const PlayerRecord& record);
// Name as stored (25 characters with its blanks, each control byte a "?") and score.
PlayerRecord DecodePlayerRecord(std::string_view bytes);

// Of the game's records (1 to 300) that the bytes of a player file hold, the one with the best
// score; of equal scores the first.
PlayerRecord BestScoreRecord(std::string_view bytes);

// Look the caller up and fill run.Player, giving a free record to a new caller; a full file
// ends the visit with the game-full notice. A caller's score found above the top score (a save
// cut off by an older version) raises the top score to it.
void FindPlayer(GameRun& run);
// Raise the top score when beaten, then write run.Player into its record.
void SavePlayer(GameRun& run);
// A score as the screens show it: a blank or "-", then its decimal digits.
std::string ScoreText(std::int32_t score);

// "Sorry, Game Full!": no caller's record is free this month; ends the visit writing no file.
[[noreturn]] void ShowGameFull(GameRun& run);
