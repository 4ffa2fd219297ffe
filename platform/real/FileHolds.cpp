// Holds of a file and turns at a directory on Linux, as locks that end with the program.
#include "platform/FileHolds.h"

#include <algorithm>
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

#include "platform/Clock.h"
#include "platform/DosNames.h"
#include "platform/real/HostFiles.h"
#include "platform/real/TurnWaiter.h"

namespace {

// Where no helper thread can wait for a turn, how long the wait pauses before it tries again.
constexpr double NoHelperPause = 0.01;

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

bool TakeTurnInDirectory(std::string_view dosPath, double seconds,
                         const std::function<void(double)>& waitMoment,
                         const std::function<void()>& step)
{
    const OpenFile directory(open(HostPath(dosPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Fd < 0 || flock(directory.Fd, LOCK_EX | LOCK_NB) == 0 ||
        (errno != EWOULDBLOCK && errno != EINTR)) {
        step();
        return true;
    }
    // A turn is a few file operations long; one that is not over when it should be (a program
    // stopped or hung inside it) is waited out, and given up at the deadline. The helper is
    // broken off before the step, or before whatever ends the program's wait goes on.
    {
        const TurnWaiter waiter(directory.Fd);
        const double deadline = SteadySeconds() + seconds;
        while (!waiter.Ended()) {
            if (!waiter.Started() && flock(directory.Fd, LOCK_EX | LOCK_NB) == 0) {
                break;
            }
            const double left = deadline - SteadySeconds();
            if (left <= 0) {
                return false;
            }
            // Without a helper the lock is tried again after a short pause.
            waitMoment(waiter.Started() ? left : std::min(left, NoHelperPause));
        }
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
