// The game's records in memory: the level board, the date file, the play-state flags and the
// word scrambler's random source.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct WordEntry
{
    std::string Answer;
    std::string Scrambled;
    std::string Champion;
    std::string PreviousWord;
    std::string LastGuesser;
    std::string LastGuessDate;
};

struct LevelBoard
{
    std::string HeaderLine = "\x07";
    std::array<WordEntry, 15> Words{}; // Words[0] is word 1
};

struct PlayerRecord
{
    std::string Name;
    std::int32_t Score = 0;
};

struct GameDates
{
    std::string LastSaveDate;
    std::string DoorSysop;
    // Set once this run has read the date file or written it: the values above are then the
    // file's.
    bool Loaded = false;
};

// Uniform draws in [0, 1), seeded from the time of day.
struct RandomSource
{
    std::uint64_t State = 0x853c49e6748fea9bULL;
};

struct GameState
{
    LevelBoard Board;
    int CurrentLevel = 1;
    GameDates Dates;
    bool LevelChanged = false;
    bool WordSolved = false;
    RandomSource Random;
};
