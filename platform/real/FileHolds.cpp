// Holds of a file and turns at a directory on Linux, as locks that end with the program.
#include "platform/FileHolds.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosNames.h"
#include "platform/real/HostFiles.h"

namespace {

// The descriptor of HoldFile's hold; -1 when nothing is held.
int HeldDescriptor = -1;

int HoldFileOpen(const std::string& path);
void LetGoOfOtherHolds(int fd, const struct stat& held);

// Opens the file and takes the shared lock of the hold on it; the descriptor, or -1 when the file
// is not there or cannot be locked.
int HoldFileOpen(const std::string& path)
{
    // Deliberately kept across the exec of the next program of the visit: the hold must never
    // lapse between two programs, or a start on this node could take the lock meanwhile. An
    // open file description's lock stays with the description (a lock of the process would go
    // with the first close of any descriptor of the file, and the lock is read often).
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct flock shared
    {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &shared) != 0) {
        close(fd);
        return -1;
    }
    if (HeldDescriptor >= 0) {
        close(HeldDescriptor);
    }
    HeldDescriptor = fd;
    return fd;
}

// Closes every other descriptor of this program that refers to the held file: the ones that
// the previous program of the visit held it with.
void LetGoOfOtherHolds(int fd, const struct stat& held)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir("/proc/self/fd"), closedir);
    if (!entries) {
        return; // they stay open, harmlessly, until the visit ends
    }
    std::vector<int> others;
    while (const dirent* entry = readdir(entries.get())) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        struct stat info
        {};
        if (end != entry->d_name && *end == '\0' && number > 2 && number != fd &&
            number != dirfd(entries.get()) && fstat(static_cast<int>(number), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_dev == held.st_dev && info.st_ino == held.st_ino) {
            others.push_back(static_cast<int>(number));
        }
    }
    for (const int other : others) {
        close(other);
    }
}

} // namespace

bool TakeTurnInDirectory(std::string_view dosPath, const std::function<void()>& step)
{
    const OpenFile directory(open(HostPath(dosPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A turn is a few file operations long; one that is not over when it should be (a program
    // stopped or hung inside it) is waited out by the caller, which can give up: the lock is
    // only tried here, never waited for.
    if (directory.Fd >= 0 && flock(directory.Fd, LOCK_EX | LOCK_NB) != 0 &&
        (errno == EWOULDBLOCK || errno == EINTR)) {
        return false;
    }
    step();
    return true;
}

void HoldFile(std::string_view dosPath)
{
    HoldFileOpen(HostPath(dosPath));
}

void TakeOverHeldFile(std::string_view dosPath)
{
    const int fd = HoldFileOpen(HostPath(dosPath));
    struct stat info
    {};
    // This program's own hold stands: the descriptors that the previous program held the same
    // file with are let go.
    if (fd >= 0 && fstat(fd, &info) == 0) {
        LetGoOfOtherHolds(fd, info);
    }
}

bool FileHeld(std::string_view dosPath)
{
    const OpenFile file(
        open(HostPath(dosPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd < 0) {
        return false;
    }
    struct flock probe
    {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return fcntl(file.Fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void ReleaseHeldFile()
{
    if (HeldDescriptor >= 0) {
        close(HeldDescriptor);
        HeldDescriptor = -1;
    }
}
