// The maintenance program's word editor: the level menu, the list of a level's words with
// their answers and champions, and the replacement of one word.
#pragma once

struct DoorRun;

// The level menu, until the sysop answers "Q".
void RunWordEditor(DoorRun& run);
// Reads the level's file into the board and lists its 15 words.
void ListWords(DoorRun& run, int level);
// Asks for a word number of the listed level and replaces that word, writing the level file.
void EditOneWord(DoorRun& run);
