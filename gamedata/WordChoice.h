// The choice of a new word for one of a level's 15: the lengths each level allows, the checks
// of the word typed, the question of its spelling and the word's installation. The new
// champion's choice in the game and the sysop's in the word editor share them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct GameRun;

// Where a line of the dialogue stands: centred on its line (the game) or at the cursor (the
// word editor).
enum class TextPlacement
{
    Centred,
    AtCursor
};

// The lengths of a level's words and how the screens name them.
struct WordLengths
{
    std::string_view RangeText;
    std::size_t Shortest = 0;
    std::size_t Longest = 0;
    std::string_view Refusal;
};

// The lengths of level 1 to 3 (level 1's for any other number).
const WordLengths& LevelWordLengths(int level);

// The word as typed at the cursor (upper case), characters only: a control byte that the line
// input lets through (a delete) becomes "?", so that no word stored can drive a screen.
std::string ReadWordTyped(GameRun& run);

// Shows why the word cannot serve (it holds a space, or its length is outside the level's) for
// 2 seconds and answers true; answers false for a word that serves.
bool RefuseWord(GameRun& run, std::string_view word, const WordLengths& lengths,
                TextPlacement placement);

// After a line end, the question whether the word is spelled correctly; true for "Y".
bool ConfirmSpelling(GameRun& run, std::string_view word, TextPlacement placement);

// Word n (1 to 15) becomes the word, with the caller as its champion as of today, scrambled
// until the caller likes it.
void InstallNewWord(GameRun& run, int n, const std::string& word);
