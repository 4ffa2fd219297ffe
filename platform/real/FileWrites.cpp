// Files created anew on Linux: a temporary file written beside the file and renamed over it,
// forced to the disk for the game's data.
#include "platform/FileWrites.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/TextLines.h"
#include "platform/real/HostFiles.h"

namespace {

// How long a replace waits for a file that other programs have open a moment (on a network
// share, see InUseForAMoment): longer than an SMB client keeps a closed file's handle (a second
// by default), far under the bound of a start's turn at the game lock. The pause between tries
// doubles from the first to the longest.
constexpr double ReplaceInUseSeconds = 3;
constexpr double FirstReplacePause = 0.002;
constexpr double LongestReplacePause = 0.1;

bool ForcedToDisk(FileLife life);
void MarkBeingWritten(int fd);
void WriteTemporaryFile(const std::string& path, std::string_view bytes, FileLife life,
                        std::string& name, bool ownerOnly);
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes, FileLife life);
bool InUseForAMoment(int failure, const std::string& temporary);
int RenameOverFileInUse(const std::string& temporary, const std::string& path);

// Whether a file that is created anew waits until it is on the disk. The game's own data
// carries the game from one visit to the next: after a power loss the levels, the players, the
// date and the node records (and the installation's files) must be either the old file or the
// new one, so their bytes are forced to the disk before the rename and the directory after it,
// without which the new name could be lost though its bytes were kept. A file that serves one
// visit means nothing once a crash has ended that visit: the next visit writes its hand-over
// files anew, and a lock left behind is cleared by the stale-lock rule or TANGLO /R. Forcing
// those would make every start wait for the disk once per file, for nothing; they stay atomic,
// so that the visit never reads one half-written.
bool ForcedToDisk(FileLife life)
{
    return life == FileLife::GameData;
}

// Marks a temporary as being written with a lock of its open file description, which
// RemoveLeftoverTemporaries tests for and which ends with the writer, however it ends. Where the
// file system refuses locks, the age of the temporary protects it alone.
void MarkBeingWritten(int fd)
{
    struct flock whole
    {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &whole);
}

// Creates a temporary file beside path holding the bytes (forced to the disk for game data),
// marked as being written until it is closed, before this returns; name is set to its path.
// Its mode is what the user's umask gives a new file, or for the user alone. It is closed
// before it gets its name. A file that a program of this machine has open when another program
// renames a file over it stays on a network share under a hidden name (NFS's .nfs..., FUSE's
// .fuse_hidden...) until the last close, and an SMB server refuses to replace a file that is
// open at all; and the close is where NFS and SMB clients send the bytes to the server, so that
// a program on another machine never finds the name before the bytes.
void WriteTemporaryFile(const std::string& path, std::string_view bytes, FileLife life,
                        std::string& name, bool ownerOnly)
{
    name = JoinPath(ParentOf(path), std::string(TemporaryPattern));
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    try {
        MarkBeingWritten(fd);
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, (ownerOnly ? 0600 : 0666) & ~mask) != 0) {
            RaiseFileError(errno, path);
        }
        WriteAllOrRaise(fd, bytes, path);
        if (ForcedToDisk(life)) {
            ForceToDisk(fd, path);
        }
    } catch (const RunTimeError&) {
        unlink(name.c_str());
        close(fd);
        throw;
    }
    // A network share reports here a write that its server refused (an interrupted close has
    // closed the file all the same).
    if (close(fd) != 0 && errno != EINTR) {
        const int failure = errno;
        unlink(name.c_str());
        RaiseFileError(failure, path);
    }
}

// For a file system without hard links: an exclusive create, then the bytes.
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes, FileLife life)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        return false;
    }
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    const OpenFile file(fd);
    WriteAllOrRaise(fd, bytes, path);
    if (ForcedToDisk(life)) {
        ForceToDisk(fd, path);
        ForceDirectoryToDisk(path);
    }
    return true;
}

// Whether a rename of the temporary over a file failed only because another program had that
// file open at the moment, on a network share: an SMB server refuses to replace a file that is
// open (EACCES; a client keeps a handle open for a moment after its program closed the file),
// and an NFS client first moves aside a file that a program of its own has open, which fails
// (ETXTBSY, EBUSY, or ENOENT with the temporary still there) when a program of another machine
// replaced the file in that moment.
bool InUseForAMoment(int failure, const std::string& temporary)
{
    struct stat info
    {};
    return failure == EACCES || failure == ETXTBSY || failure == EBUSY ||
           (failure == ENOENT && lstat(temporary.c_str(), &info) == 0);
}

// Renames the temporary over the file; 0, or the error. A rename that fails because the file
// is in use for a moment is tried again after pauses that double, for a bounded while: readers
// hold the file for a moment only.
int RenameOverFileInUse(const std::string& temporary, const std::string& path)
{
    RetryPauses pauses =
        StartRetryPauses(ReplaceInUseSeconds, FirstReplacePause, LongestReplacePause);
    while (rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        if (!InUseForAMoment(failure, temporary) || !PauseBeforeRetry(pauses)) {
            return failure;
        }
    }
    return 0;
}

} // namespace

void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life)
{
    WriteFileBytes(dosPath, JoinTextLines(lines), life);
}

// The door's user alone may open the file: the one file created so is the game lock, whose
// shared lock proves a running visit, and a lock that another user could open could be held in
// a dead visit's place.
bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life)
{
    const std::string path = HostPath(dosPath);
    std::string temporary;
    WriteTemporaryFile(path, JoinTextLines(lines), life, temporary, true);
    const int linked = link(temporary.c_str(), path.c_str());
    const int failure = errno;
    unlink(temporary.c_str());
    if (linked == 0) {
        NoteEntryMade(path);
        if (ForcedToDisk(life)) {
            ForceDirectoryToDisk(path);
        }
        return true;
    }
    if (failure == EEXIST) {
        return false;
    }
    if (failure == EPERM || failure == EOPNOTSUPP) {
        return CreateInPlaceExclusive(path, JoinTextLines(lines), life);
    }
    RaiseFileError(failure, path);
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life)
{
    const std::string path = HostPath(dosPath);
    std::string temporary;
    WriteTemporaryFile(path, bytes, life, temporary, false);
    const int failure = RenameOverFileInUse(temporary, path);
    if (failure != 0) {
        unlink(temporary.c_str());
        RaiseFileError(failure, path);
    }
    NoteEntryMade(path);
    if (ForcedToDisk(life)) {
        ForceDirectoryToDisk(path);
    }
}

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life)
{
    const std::string from = HostPath(fromDosPath);
    const std::string to = HostPath(toDosPath);
    if (rename(from.c_str(), to.c_str()) == 0) {
        if (ForcedToDisk(life)) {
            ForceDirectoryToDisk(to);
            if (ParentOf(from) != ParentOf(to)) {
                ForceDirectoryToDisk(from);
            }
        }
        return true;
    }
    const int failure = errno;
    // With the new name's directory there, what is missing is the old name. The old name itself
    // is not looked at again: on a network share this machine's cache may still show it.
    if (failure == ENOENT && IsDirectory(ParentOf(to))) {
        return false;
    }
    RaiseFileError(failure, failure == ENOENT ? to : from);
}
