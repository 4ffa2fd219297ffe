// Files created anew, atomically (a temporary file renamed over the old one), and renames; the
// game's own data is forced to the disk. Every failure is thrown as its run-time error number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a file that is created anew is kept for, which decides whether writing it waits for the
// disk (FileWrites.cpp says why each is treated so).
enum class FileLife
{
    // The game's own data and the installation: levels, players, date, node records, the game
    // directory file and the sample scripts. Forced to the disk, the directory after the rename.
    GameData,
    // Files that serve one visit only: the hand-over files, the game lock, a drop file made
    // from a DORINFO file, the installer's node request. Atomic, but not forced to the disk.
    OneVisit,
};

// Creates the text file anew (temporary file renamed over the old one), lines ended by CR LF.
void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life);

// Creates the text file only when no file of that name exists, in one step; false when one does.
// Only the program's user may read or write it (mode 0600).
bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life);

// Creates the file anew with exactly these bytes (temporary file renamed over the old one).
void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life);

// Gives the file a new name in one step, replacing a file of that name; false when no file
// has the old name (so that of several programs renaming one file, the losers can tell, also
// where a network share's cache still shows the file that another machine renamed). For game
// data the new name is forced to the disk before this returns.
bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life);
