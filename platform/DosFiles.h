// Files named by DOS paths: whole files and their lines read, lengths, deletes, and records of
// fixed length read and written in place. Every failure is thrown as its run-time error number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most of a file that is read whole (a text file, the player file): far more than any file of
// the game holds. What lies past it is not read, as if the file ended there, so that a file that
// never ends (a device) or one of gigabytes cannot fill the memory.
constexpr long LargestReadLength = 16L * 1024 * 1024;

// Every line of a text file, of its first maxLength bytes; CR LF or LF ends a line, a last line
// without a line end counts. What is not a plain file (a fifo, a device, a directory) is the
// path/file access error (75), found without waiting for a writer.
std::vector<std::string> ReadTextLines(std::string_view dosPath,
                                       long maxLength = LargestReadLength);

bool FileExists(std::string_view dosPath);

// The length in bytes; a missing file is run-time error 53.
long FileLength(std::string_view dosPath);

// Opens the file for byte access as the run-time does: a missing file is created empty.
// Returns its length.
long OpenForByteAccess(std::string_view dosPath);

// The first maxLength bytes of the file (all of a shorter one), opened for byte access as
// OpenForByteAccess opens it: a missing file is created empty, and a symbolic link there is the
// path/file access error (75). One opening for a file's size and its bytes.
std::string ReadFileForRecords(std::string_view dosPath, long maxLength);

// Deletes the file; a missing file is run-time error 53.
void DeleteFile(std::string_view dosPath);

// The whole file as bytes, up to maxLength; a missing file is run-time error 53, what is not a
// plain file the path/file access error (75).
std::string ReadFileBytes(std::string_view dosPath, long maxLength = LargestReadLength);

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
