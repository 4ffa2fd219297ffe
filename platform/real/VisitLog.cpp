// The visit log on Linux. Several programs append to one log, on this machine and, where the game
// directory is a network share (NFS, SMB), on others: an append is atomic only on a local disk,
// so each line is appended under an exclusive record lock of the log (a lock that NFS and SMB
// carry to the server, and under which their clients see the file's true end), and cut back
// when it could not be written whole. Nothing here waits longer than a short bound or stops the
// program.
#include "platform/VisitLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <syslog.h>
#include <unistd.h>

#include "platform/real/HostFiles.h"

namespace {

constexpr const char* DefaultLog = "TANGLO.LOG";
// The wait for the log's lock. Another program holds it for one write (on a share, one round
// trip to the server and a flush); a holder that keeps it longer has stopped inside its write,
// and the line is dropped rather than the visit kept waiting.
constexpr double LockWaitSeconds = 2;
constexpr double FirstLockPause = 0.001;
constexpr double LongestLockPause = 0.008;
// Opens of the log that found it renamed by another program's roll-over before the lock.
constexpr int MostReopens = 4;
// File systems whose other clients see a write only once it has reached the server.
constexpr long SmbMagic = 0xFE534D42;
constexpr long CifsMagic = 0xFF534D42;
constexpr long FuseMagic = 0x65735546;

// One opened log, locked or not.
struct OpenedLog
{
    int Fd = -1;
    bool PlainFile = false;
};

std::string LogPath();
bool InGameDirectory();
int OpenLog(const std::string& path);
bool DirectoryOfExists(const std::string& path);
RetryPauses StartLockPauses();
bool LockLog(int fd);
bool StillNamed(int fd, const std::string& path);
OpenedLog OpenAndLockLog(const std::string& path);
long FileSystemKind(int fd);
bool OnNetworkShare(int fd);
void GoAroundPageCache(int fd);
std::string StampedLine(int node, std::string_view text);
bool RollOver(int fd, const std::string& path);
std::string TakenLogPath(const std::string& path);
bool HoldsFullLog(const std::string& taken);
void PutBack(const std::string& taken, const std::string& path);
bool CutBack(int fd, const std::string& old, int why);
void WriteWholeLine(int fd, off_t end, const std::string& line);
void SayLinkedLogOnce(const std::string& path);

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
//
// On a share a moment after another machine rolled the log over, the name can still be known
// here as the file that is gone, and the open fails as if the log were missing though its
// directory is there: it is tried again after pauses, up to the same bound as the lock.
int OpenLog(const std::string& path)
{
    const int noLink = InGameDirectory() ? O_NOFOLLOW : 0;
    RetryPauses pauses = StartLockPauses();
    for (;;) {
        const int fd =
            open(path.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noLink, 0644);
        if (fd >= 0 || errno != ENOENT || !DirectoryOfExists(path) || !PauseBeforeRetry(pauses)) {
            return fd;
        }
    }
}

bool DirectoryOfExists(const std::string& path)
{
    return IsDirectory(ParentOf(path));
}

RetryPauses StartLockPauses()
{
    return StartRetryPauses(LockWaitSeconds, FirstLockPause, LongestLockPause);
}

// The exclusive lock of the whole log, tried again after pauses that double, up to the bound on
// the steady clock. On NFS taking the lock also drops the client's cached view of the file, so
// that the end found under it is the server's.
bool LockLog(int fd)
{
    struct flock whole
    {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    RetryPauses pauses = StartLockPauses();
    while (fcntl(fd, F_SETLK, &whole) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            // No record locks here (a file system without them): a local disk's writes are
            // whole without one.
            return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
        }
        if (!PauseBeforeRetry(pauses)) {
            return false;
        }
    }
    return true;
}

// Whether the log's name still leads to the opened file: another program may have rolled the log
// over between this program's open and its lock.
bool StillNamed(int fd, const std::string& path)
{
    struct stat opened
    {};
    struct stat named
    {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

// The log opened and, when it is a plain file, locked and still under its name. Fd is -1 when
// no line is to be written: no log, a game directory log with another link (written there, a
// line would land in whatever file the link shares), or no lock within the bound.
OpenedLog OpenAndLockLog(const std::string& path)
{
    for (int attempt = 0; attempt < MostReopens; ++attempt) {
        OpenedLog log;
        log.Fd = OpenLog(path);
        struct stat status
        {};
        if (log.Fd < 0 || fstat(log.Fd, &status) != 0) {
            break;
        }
        log.PlainFile = S_ISREG(status.st_mode);
        if (!log.PlainFile) {
            return log; // a fifo or a terminal that the sysop named: the line goes as it is
        }
        if (InGameDirectory() && status.st_nlink > 1) {
            SayLinkedLogOnce(path);
            break;
        }
        GoAroundPageCache(log.Fd);
        if (!LockLog(log.Fd)) {
            break;
        }
        if (StillNamed(log.Fd, path)) {
            return log;
        }
        close(log.Fd);
    }
    return {};
}

long FileSystemKind(int fd)
{
    struct statfs where
    {};
    return fstatfs(fd, &where) == 0 ? static_cast<long>(where.f_type) : 0;
}

bool OnNetworkShare(int fd)
{
    const long kind = FileSystemKind(fd);
    return kind == NFS_SUPER_MAGIC || kind == SmbMagic || kind == CifsMagic || kind == FuseMagic;
}

// On a FUSE share (sshfs) the kernel writes a line through its page cache, and sends it to the
// share in two writes when the line crosses a page boundary of the end it has cached; sshfs
// opens the log for appending on the server, which appends each write at the file's true end,
// so that another machine's line can land between the two halves (sshfs keeps record locks on
// each machine only). Written direct, the line goes to the share in one write, appended whole.
// Only there: a local disk refuses a direct write that is not aligned to its blocks.
void GoAroundPageCache(int fd)
{
    if (FileSystemKind(fd) == FuseMagic) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags != -1) {
            fcntl(fd, F_SETFL, flags | O_DIRECT);
        }
    }
}

// The line with the local date, time and zone of one reading of the clock, and this process's
// id, which the programs that follow one another in a visit keep.
std::string StampedLine(int node, std::string_view text)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char date[40];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    const double timeOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return VisitLogLine({date, timeOfDay, local.tm_gmtoff, static_cast<long>(getpid())}, node,
                        program_invocation_short_name, text);
}

// Under the lock, a log past its size is renamed to its old name; true when the line is to go
// to the log now under the name, which another program may also have started. Where the share
// keeps the lock on each machine only (sshfs), a program on another machine may be rolling the
// same log over at once, or may have done it a moment ago while this one's view of the name is
// stale: so the log is first taken to a name of this program's own, where nothing else moves
// it, and only a log found full there goes on to the old name (one found not full is another
// program's new log, and goes back). When the old name cannot be taken (a directory there, no
// right to replace it), the log is cut back to nothing instead, so that it never grows past its
// size, and its first line says why its earlier lines are gone.
bool RollOver(int fd, const std::string& path)
{
    const std::string old = OldLogPath(path);
    const std::string taken = TakenLogPath(path);
    if (!HoldsFullLog(path)) {
        return true; // another program has just rolled it over
    }
    if (rename(path.c_str(), taken.c_str()) != 0) {
        if (errno == ENOENT) {
            return true; // another program has just rolled it over
        }
        return CutBack(fd, old, errno);
    }
    if (!HoldsFullLog(taken)) {
        PutBack(taken, path);
        return true;
    }
    if (rename(taken.c_str(), old.c_str()) == 0) {
        return true;
    }
    const int why = errno;
    const int cut = open(taken.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (cut >= 0) {
        CutBack(cut, old, why);
        close(cut);
    }
    PutBack(taken, path);
    return true;
}

// A name for the log that no other program uses: the old name with this machine's name and
// this program's number.
std::string TakenLogPath(const std::string& path)
{
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    return OldLogPath(path) + "-" + host + "-" + std::to_string(getpid());
}

// Whether the file holds a log's full size, as the server has it: a byte past it is read
// (where the kernel's cache of the length can still be another file's, on sshfs, a read
// around the page cache asks the server).
bool HoldsFullLog(const std::string& taken)
{
    const int fd = open(taken.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    GoAroundPageCache(fd);
    char byte = 0;
    const bool full = pread(fd, &byte, 1, LargestLogBytes - 1) == 1;
    close(fd);
    return full;
}

// The log taken back to its name. Where another program has started a new log under it in the
// meantime (a few milliseconds), the taken log's lines are added to that one, each in one write
// as every line is.
void PutBack(const std::string& taken, const std::string& path)
{
    if (link(taken.c_str(), path.c_str()) == 0) {
        unlink(taken.c_str());
        return;
    }
    const int to = errno == EEXIST ? OpenLog(path) : -1;
    const int from =
        to >= 0 ? open(taken.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (from < 0) {
        if (to >= 0) {
            close(to);
        }
        rename(taken.c_str(), path.c_str()); // no hard links here: the taken log replaces it
        return;
    }
    GoAroundPageCache(to);
    std::string lines(static_cast<std::size_t>(LargestLogBytes), '\0');
    const ssize_t got = pread(from, lines.data(), lines.size(), 0);
    lines.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size() - 1) + 1;
        const ssize_t written = write(to, lines.data() + start, end - start);
        static_cast<void>(written); // a line that does not fit is left out, as any line
        start = end;
    }
    close(from);
    close(to);
    unlink(taken.c_str());
}

// The log cut to nothing, its first line saying why; false, as the line goes to that log.
bool CutBack(int fd, const std::string& old, int why)
{
    if (ftruncate(fd, 0) == 0) {
        WriteWholeLine(fd, 0,
                       StampedLine(0, "log cut back: it could not be renamed to " + old + " (" +
                                          std::strerror(why) + "), its earlier lines are gone"));
    }
    return false;
}

// One write of the line, appended: under the lock the end is the one found (where the share
// keeps no lock across machines, as sshfs, the server's own append still keeps lines apart).
// What a short write (a full disk) left of the line is cut off again, back to the end found, so
// that the next line does not join a broken one.
void WriteWholeLine(int fd, off_t end, const std::string& line)
{
    const ssize_t written = write(fd, line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size()) && ftruncate(fd, end) != 0) {
        return; // the file cannot be cut either: nothing more to do for it
    }
}

// A game directory log that shares its file with another name is not written; the sysop learns
// it from the system log, once for each program.
void SayLinkedLogOnce(const std::string& path)
{
    static bool said = false;
    if (!said) {
        said = true;
        syslog(LOG_WARNING | LOG_USER,
               "%s: %s has another link (a hard link to a file elsewhere): no line written to it",
               program_invocation_short_name, path.c_str());
    }
}

} // namespace

void LogEvent(int node, std::string_view text)
{
    const std::string path = LogPath();
    if (path.empty()) {
        return;
    }
    const int savedErrno = errno;
    // A second pass when this program rolled the log over: the line goes to the new one.
    for (int pass = 0; pass < 2; ++pass) {
        const OpenedLog log = OpenAndLockLog(path);
        if (log.Fd < 0) {
            break;
        }
        if (!log.PlainFile) {
            const std::string line = StampedLine(node, text);
            const ssize_t written = write(log.Fd, line.data(), line.size());
            static_cast<void>(written); // a fifo without room, a terminal gone: the visit goes on
            close(log.Fd);
            break;
        }
        off_t end = lseek(log.Fd, 0, SEEK_END);
        if (end >= LargestLogBytes && pass == 0) {
            if (RollOver(log.Fd, path)) {
                close(log.Fd);
                continue;
            }
            end = lseek(log.Fd, 0, SEEK_END);
        }
        if (end >= 0) {
            WriteWholeLine(log.Fd, end, StampedLine(node, text));
            if (OnNetworkShare(log.Fd)) {
                fdatasync(log.Fd); // before the unlock, for the client that locks next
            }
        }
        close(log.Fd);
        break;
    }
    errno = savedErrno;
}
