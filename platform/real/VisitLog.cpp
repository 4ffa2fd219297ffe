// The visit log on Linux: each line appended with one write(2) to a file opened with O_APPEND,
// so that the lines of nodes that share the game directory never mix; nothing here waits or
// stops the program.
#include "platform/VisitLog.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace {

constexpr const char* DefaultLog = "TANGLO.LOG";

std::string LogPath();
int OpenLog(const std::string& path);
bool InGameDirectory();
bool RollOverIfFull(int fd, const std::string& path);

// "" when the log is off.
std::string LogPath()
{
    const char* chosen = std::getenv("TANGLO_LOG");
    if (chosen == nullptr || *chosen == '\0') {
        return DefaultLog;
    }
    if (std::string(chosen) == "none") {
        return "";
    }
    return chosen;
}

// Whether the log is the game directory's own, not one the sysop named.
bool InGameDirectory()
{
    const char* chosen = std::getenv("TANGLO_LOG");
    return chosen == nullptr || *chosen == '\0';
}

// Never waits: not for a FIFO without a reader, nor for a terminal's carrier. The game
// directory's own log is never opened through a symbolic link, so that a link planted there
// leads no line out of the directory; a path the sysop names is taken as given.
int OpenLog(const std::string& path)
{
    const int noLink = InGameDirectory() ? O_NOFOLLOW : 0;
    return open(path.c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noLink, 0644);
}

// A log past its size is renamed to its old name by exactly one program: the one that holds
// the file's lock (never waited for) and finds the name still on that file. Another node that
// opened the same file meanwhile finds the name on a new file and renames nothing. True when
// the log was renamed, so that the line goes to a new one.
bool RollOverIfFull(int fd, const std::string& path)
{
    struct stat opened
    {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size < LargestLogBytes) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    struct stat named
    {};
    bool renamed = false;
    if (stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
        renamed = rename(path.c_str(), OldLogPath(path).c_str()) == 0;
    }
    flock(fd, LOCK_UN);
    return renamed;
}

} // namespace

void LogEvent(int node, std::string_view text)
{
    const std::string path = LogPath();
    if (path.empty()) {
        return;
    }
    const int savedErrno = errno;
    const std::string line =
        VisitLogLine(TodayDate(), TimeOfDay(), node, program_invocation_short_name, text);
    int fd = OpenLog(path);
    if (fd >= 0 && RollOverIfFull(fd, path)) {
        close(fd);
        fd = OpenLog(path);
    }
    if (fd >= 0) {
        const ssize_t written = write(fd, line.data(), line.size());
        static_cast<void>(written); // no room, or no file to write: the visit goes on
        close(fd);
    }
    errno = savedErrno;
}
