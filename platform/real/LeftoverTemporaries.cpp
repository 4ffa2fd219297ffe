// The temporary files that programs killed while creating a file left behind, found and removed
// on Linux.
#include "platform/LeftoverTemporaries.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosNames.h"
#include "platform/real/HostFiles.h"

namespace {

// How old an unlocked temporary must be, by the file system's own clock, before it counts as
// left behind. Where locks reach every program (a local disk, NFS with its lock manager, SMB) a
// writer's lock protects its temporary while it is written, and this age only covers the
// moments before its lock and between its close and its new name. On a share whose locks stay
// on one machine (NFS mounted without locking, sshfs) the age is the whole protection: a writer
// needs milliseconds.
constexpr time_t LeftoverAgeSeconds = 60;

bool IsTemporaryName(std::string_view name);
bool FileSystemNow(const std::string& directory, time_t& now);
void RemoveIfLeftBehind(const std::string& directory, int directoryFd, const char* name,
                        time_t& now);

bool IsTemporaryName(std::string_view name)
{
    if (name.size() != TemporaryPattern.size() ||
        name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix) {
        return false;
    }
    for (const char c : name.substr(TemporaryPrefix.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// The file system's clock, read from a file made in the directory for the purpose: on a share
// the server sets the times, and its clock may differ from this machine's.
bool FileSystemNow(const std::string& directory, time_t& now)
{
    std::string name = JoinPath(directory, std::string(TemporaryPattern));
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {};
    const bool known = fstat(fd, &info) == 0;
    // Closed before it is removed: an SMB share may refuse to remove a file that is open, and
    // the file would stay behind.
    close(fd);
    unlink(name.c_str());
    now = info.st_mtime;
    return known;
}

// Removes the temporary when it is left behind: not written for a while, and not locked by a
// writer. now is the file system's clock, read at the first temporary that needs it (0 before).
// The age is looked at by the name first, and a young temporary is never opened: it is most
// likely another program's that is being written or renamed this moment, and on an SMB share
// an open of a file that another machine has open waits until that machine's client gives up
// its cached hold of the file, which can take long, or for ever.
void RemoveIfLeftBehind(const std::string& directory, int directoryFd, const char* name,
                        time_t& now)
{
    struct stat named
    {};
    if (fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        (now == 0 && !FileSystemNow(directory, now)) || named.st_mtime > now - LeftoverAgeSeconds) {
        return;
    }
    const int fd =
        openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const OpenFile file(fd);
    struct stat info
    {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_mtime > now - LeftoverAgeSeconds) {
        return;
    }
    struct flock whole
    {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        return; // a writer holds it, or locks cannot tell: it stays
    }
    // The name still names the file tested, and not one created under it since.
    if (fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
        unlinkat(directoryFd, name, 0);
    }
}

} // namespace

void RemoveLeftoverTemporaries(std::string_view dosDirectory)
{
    // One reading of the directory serves both this and the names that the program looks up
    // there next; the directory is opened only when a temporary is there.
    const std::string directory = HostPath(dosDirectory);
    time_t now = 0;
    std::optional<OpenFile> opened;
    for (const std::string& name : ReadDirectoryNames(directory)) {
        if (!IsTemporaryName(name)) {
            continue;
        }
        if (!opened) {
            opened.emplace(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (opened->Fd >= 0) {
            RemoveIfLeftBehind(directory, opened->Fd, name.c_str(), now);
        }
    }
}
