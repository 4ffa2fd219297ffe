// The maintenance program's word editor: the level menu, the list of a level's words with
// their answers and champions, and the replacement of one word.
#pragma once

struct GameRun;

// The level menu, until the sysop answers "Q".
void RunWordEditor(GameRun& run);
// Reads the level's file into the board and lists its 15 words.
void ListWords(GameRun& run, int level);
// Asks for a word number of the listed level and replaces that word, writing the level file.
void EditOneWord(GameRun& run);
