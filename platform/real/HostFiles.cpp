// The pieces that the Linux file services share (HostFiles.h says what each does).
#include "platform/real/HostFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failures.h"

// Splits and joins host paths, paces retries, and reads, writes and forces files to the disk,
// raising a failed call through RaiseFileError with the path the caller names. Nothing is kept
// between calls: a series of retries has its state in the caller's RetryPauses, which
// StartRetryPauses fills before PauseBeforeRetry is called after each failed try. Descriptors
// passed in stay open and remain the caller's, also when an error is raised.
std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (!directory.empty() && directory.back() == '/') {
        return directory + name;
    }
    return directory + "/" + name;
}

RetryPauses StartRetryPauses(double bound, double first, double longest)
{
    RetryPauses pauses{{}, bound, first, longest};
    clock_gettime(CLOCK_MONOTONIC, &pauses.Start);
    return pauses;
}

bool PauseBeforeRetry(RetryPauses& pauses)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double waited = static_cast<double>(now.tv_sec - pauses.Start.tv_sec) +
                          static_cast<double>(now.tv_nsec - pauses.Start.tv_nsec) / 1e9;
    if (waited >= pauses.Bound) {
        return false;
    }
    // The last pause is cut to what is left: with a bound of 3 and 2.95 waited, a Next of 0.1
    // becomes 0.05.
    const double pause = std::min(pauses.Next, pauses.Bound - waited);
    // Rounded up, since a fraction of a millisecond cut to 0 would make poll return at once.
    poll(nullptr, 0, static_cast<int>(std::ceil(pause * 1000)));
    pauses.Next = std::min(2 * pauses.Next, pauses.Longest);
    return true;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a/b" gives "/a", but "/a" gives "/", where the cut would leave an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDirectory(const std::string& path)
{
    struct stat info
    {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The caller closes the descriptor; the mode counts only when flags create the file.
int OpenOrRaise(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    return fd;
}

void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A short write goes round again with the rest; one that takes nothing sets no errno, so
        // it is raised as a full disk.
        if (written <= 0) {
            RaiseFileError(written < 0 ? errno : ENOSPC, path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string ReadUpTo(int fd, long maxLength, const std::string& path)
{
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < static_cast<std::size_t>(maxLength)) {
        const std::size_t wanted =
            std::min(sizeof buffer, static_cast<std::size_t>(maxLength) - bytes.size());
        const ssize_t count = read(fd, buffer, wanted);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            RaiseFileError(errno, path);
        }
        // The file ended before maxLength, which is no error.
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

void ForceToDisk(int fd, const std::string& path)
{
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EOPNOTSUPP) {
        RaiseFileError(errno, path);
    }
}

void ForceDirectoryToDisk(const std::string& path)
{
    const std::string directory = ParentOf(path);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return; // a directory that may not be read cannot be forced either
    }
    // Closes the directory even when forcing it raises.
    const OpenFile file(fd);
    ForceToDisk(fd, directory);
}
