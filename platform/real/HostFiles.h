// What the Linux file services share: a descriptor closed with its scope, host paths taken
// apart and put together, whole writes and reads that raise the run-time error, forcing to the
// disk, and the names of the temporary files that every file created anew goes through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <time.h>
#include <unistd.h>

// The name of every temporary file, with mkostemp's six letters and digits in place of the X's.
constexpr std::string_view TemporaryPrefix = ".tanglo-";
constexpr std::string_view TemporaryPattern = ".tanglo-XXXXXX";

// A descriptor closed when it goes out of scope.
struct OpenFile
{
    int Fd = -1;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    explicit OpenFile(int fd) : Fd(fd)
    {}
    ~OpenFile()
    {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

// Pauses between the tries of something that another program holds for a moment (a file being
// replaced or read, the log's lock), doubling from the first to the longest, within a bound on
// the steady clock from the first try. They sleep in poll alone, sending and drawing nothing, so
// that they serve at any depth of the program.
struct RetryPauses
{
    timespec Start{};
    double Bound = 0;
    double Next = 0;
    double Longest = 0;
};

RetryPauses StartRetryPauses(double bound, double first, double longest);
// The next pause; false, without one, once the bound is reached.
bool PauseBeforeRetry(RetryPauses& pauses);

// HostPath, and whether the file may be there: false when the look for its name (and every name
// that differs only in case) found none, so that nothing more need look for it.
std::string HostPathLooked(std::string_view dosPath, bool& mayExist);

// This program has just made the file at the host path, whose name the look before found missing
// against a current reading of its directory: the reading takes the name and the directory's new
// modification time, so that the next name looked up there needs no new reading. (What another
// program changed there in those microseconds is missed as a change within the file system's
// clock tick is.) Nothing happens after any other kind of look.
void NoteEntryMade(const std::string& path);

// The names of the host directory as read now; the reading is also the directory's listing for
// the DOS names looked up in it later. Empty when it cannot be read.
std::vector<std::string> ReadDirectoryNames(const std::string& directory);

std::string JoinPath(const std::string& directory, const std::string& name);

std::string ParentOf(const std::string& path);

bool IsDirectory(const std::string& path);

int OpenOrRaise(const std::string& path, int flags);

void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path);

// What the descriptor reads from its position on, up to maxLength bytes.
std::string ReadUpTo(int fd, long maxLength, const std::string& path);

// Waits until the file's bytes, and what it takes to read them back, are on the disk. A file
// system that cannot force a file (EINVAL) has nothing to wait for.
void ForceToDisk(int fd, const std::string& path);

// Waits until the directory that holds the path, with its entry for the file, is on the disk.
void ForceDirectoryToDisk(const std::string& path);
