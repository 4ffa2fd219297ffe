// Files named by DOS paths (drive mapping, case-insensitive components): text files, record
// files, lengths and deletes. Every failure is thrown as its run-time error number.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a file that is created anew is kept for, which decides whether writing it waits for the
// disk (DosFiles.cpp says why each is treated so).
enum class FileLife
{
    // The game's own data and the installation: levels, players, date, node records, the game
    // directory file and the sample scripts. Forced to the disk, the directory after the rename.
    GameData,
    // Files that serve one visit only: the hand-over files, the game lock, a drop file made
    // from a DORINFO file, the installer's node request. Atomic, but not forced to the disk.
    OneVisit,
};

// The host path for a DOS path (X:\DIR\NAME, a host path beginning with "/", or a relative
// name). Components are matched without regard to case; a missing component keeps its spelling.
std::string HostPath(std::string_view dosPath);

// Every line of a text file; CR LF or LF ends a line, a last line without a line end counts.
std::vector<std::string> ReadTextLines(std::string_view dosPath);

// Creates the text file anew (temporary file renamed over the old one), lines ended by CR LF.
void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life);

// Creates the text file only when no file of that name exists, in one step; false when one does.
bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life);

// Creates the file anew with exactly these bytes (temporary file renamed over the old one).
void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life);

// Removes the temporary files that programs killed while creating a file left in the directory.
// A temporary that a running program may still be writing stays; nothing here ever fails.
void RemoveLeftoverTemporaries(std::string_view dosDirectory);

bool FileExists(std::string_view dosPath);

// The length in bytes; a missing file is run-time error 53.
long FileLength(std::string_view dosPath);

// Opens the file for byte access as the run-time does: a missing file is created empty.
// Returns its length.
long OpenForByteAccess(std::string_view dosPath);

// Deletes the file; a missing file is run-time error 53.
void DeleteFile(std::string_view dosPath);

// Gives the file a new name in one step, replacing a file of that name; false when no file
// has the old name (so that of several programs renaming one file, the losers can tell, also
// where a network share's cache still shows the file that another machine renamed). For game
// data the new name is forced to the disk before this returns.
bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life);

// The whole file as bytes; a missing file is run-time error 53.
std::string ReadFileBytes(std::string_view dosPath);

// The first maxLength bytes of the file (all of a shorter one), without creating it; nothing
// when no plain file of that name is there, as when another program removed it a moment ago (a
// symbolic link, a directory or a fifo of that name is not followed, entered or waited for).
std::optional<std::string> ReadFileStart(std::string_view dosPath, long maxLength);

// Whether a plain file of that name holds exactly these bytes; false when there is none, or it
// cannot be read (so that a caller who would write it anyway does).
bool FileHoldsBytes(std::string_view dosPath, std::string_view bytes);

// Removes what has that name when it is not a plain file (a symbolic link, whether it leads
// anywhere or not, a fifo, an empty directory); true when it removed something. A directory
// that holds files is the path/file access error.
bool RemoveIfNotPlainFile(std::string_view dosPath);

// Record recordNumber (from 1) of a file of fixed-length records. Bytes past the end of the
// file read as zero bytes. A missing file is created empty, as the run-time's random open does.
std::string ReadRecord(std::string_view dosPath, long recordLength, long recordNumber);

// Writes one whole record in place (the file is created when missing; a gap is zero-filled).
// Records belong to the game's data: the record is forced to the disk. Record files are opened
// without following a symbolic link: a link there is the path/file access error (75).
void WriteRecord(std::string_view dosPath, long recordLength, long recordNumber,
                 std::string_view record);

// Runs the step as one turn among the programs that take turns at the same directory, when no
// other program's turn is running now: no two run a turn at once (an exclusive lock of the
// directory, given up when the step ends or the program does, however it ends). False, and the
// step not run, while another program has its turn; the caller waits and tries again. Where
// the file system has no such lock the step just runs.
bool TakeTurnInDirectory(std::string_view dosPath, const std::function<void()>& step);

// Holds the file as a proof of life (a shared lock of it) for this program and the programs
// started in its place, until ReleaseHeldFile or the end of the last of them, however it ends.
// Nothing is held when the file is not there or the file system has no such locks.
void HoldFile(std::string_view dosPath);

// HoldFile in a program started in place of one that held the file: the hold handed over is
// taken over, so that it never lapses and hand-overs do not pile holds up.
void TakeOverHeldFile(std::string_view dosPath);

// Whether a running program of this machine (this one included) holds the file; false where
// the file system cannot tell.
bool FileHeld(std::string_view dosPath);

// Gives up the hold of HoldFile.
void ReleaseHeldFile();

// One line for the sysop when this program's user cannot create files in the directory: it
// names the directory and the user, and says what to do; empty when files can be created.
std::string DirectoryWriteNotice(std::string_view dosDirectory);

// The same for a file that could not be used: the directory's notice when files cannot be
// created there, else, for a file of that directory that the user may not write, one that names
// the file.
std::string FileWriteNotice(std::string_view file, std::string_view dosDirectory);
