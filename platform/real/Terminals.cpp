// Raw mode of the host terminals, and its restoring on every way out, signals included; the
// colours of the terminal that TERM names.
#include "platform/real/Terminals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Terminfo.h"

namespace {

struct RawTerminal
{
    int Fd = -1;
    termios Saved{};
    int TextFd = -1;
    const char* RestoreText = nullptr;
};

constexpr int MostTerminals = 4;
// SIGINT and SIGQUIT are not among them: every program ignores them (HoldSignalsAtStart).
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
// Also fatal while nobody has taken them over (InstallHangupSignals does, in every program).
constexpr int EndingSignals[] = {SIGHUP, SIGTERM};

RawTerminal Terminals[MostTerminals];
bool ExitsArmed = false;

void ArmExits();
void RestoreOnExit();
void RestoreOnFatalSignal(int signalNumber);
void RestoreOne(const RawTerminal& terminal, bool withText);
void SetRaw(int fd, const termios& saved);
std::optional<std::string> ReadTerminfoStart(const std::string& file);

void ArmExits()
{
    if (ExitsArmed) {
        return;
    }
    ExitsArmed = true;
    std::atexit(RestoreOnExit);
    for (const int signalNumber : FatalSignals) {
        struct sigaction action
        {};
        action.sa_handler = RestoreOnFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signalNumber, &action, nullptr);
    }
    for (const int signalNumber : EndingSignals) {
        struct sigaction current
        {};
        sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_DFL) {
            struct sigaction action
            {};
            action.sa_handler = RestoreOnFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(signalNumber, &action, nullptr);
        }
    }
}

void RestoreOnExit()
{
    RestoreAllTerminals(true);
}

// Only async-signal-safe calls: poll, tcsetattr and write.
void RestoreOnFatalSignal(int signalNumber)
{
    RestoreAllTerminals(true);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The text goes only to a terminal that takes it now: a stalled one must not hold up the end.
void RestoreOne(const RawTerminal& terminal, bool withText)
{
    pollfd ready{terminal.TextFd, POLLOUT, 0};
    if (withText && terminal.RestoreText != nullptr && terminal.TextFd >= 0 &&
        poll(&ready, 1, 0) > 0 && (ready.revents & POLLOUT) != 0) {
        const ssize_t written =
            write(terminal.TextFd, terminal.RestoreText, std::strlen(terminal.RestoreText));
        static_cast<void>(written);
    }
    tcsetattr(terminal.Fd, TCSANOW, &terminal.Saved);
}

// cfmakeraw, with output processing off: the layer sends its own CR LF.
void SetRaw(int fd, const termios& saved)
{
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
}

// The start of a compiled terminfo entry (the counts, the numbers and the strings' offsets come
// first), read without waiting and only from a plain file: the programs are static and read the
// database themselves.
std::optional<std::string> ReadTerminfoStart(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status
    {};
    std::optional<std::string> entry;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string bytes(4096, '\0');
        std::size_t taken = 0;
        while (taken < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + taken, bytes.size() - taken);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            taken += static_cast<std::size_t>(got);
        }
        bytes.resize(taken);
        entry = std::move(bytes);
    }
    close(fd);
    return entry;
}

} // namespace

void MakeTerminalRaw(int fd, int textFd, const char* restoreText)
{
    termios saved{};
    if (fd < 0 || tcgetattr(fd, &saved) != 0) {
        return;
    }
    RawTerminal* free = nullptr;
    for (RawTerminal& terminal : Terminals) {
        if (terminal.Fd == fd) {
            return; // already raw; its first attributes are the ones to restore
        }
        if (terminal.Fd < 0 && free == nullptr) {
            free = &terminal;
        }
    }
    if (free == nullptr) {
        return;
    }
    ArmExits();
    *free = RawTerminal{fd, saved, textFd, restoreText};
    SetRaw(fd, saved);
}

void RestoreTerminal(int fd)
{
    for (RawTerminal& terminal : Terminals) {
        if (terminal.Fd == fd && fd >= 0) {
            RestoreOne(terminal, true);
            terminal = RawTerminal{};
        }
    }
}

void RestoreAllTerminals(bool withText)
{
    for (const RawTerminal& terminal : Terminals) {
        if (terminal.Fd >= 0) {
            RestoreOne(terminal, withText);
        }
    }
}

void ReapplyRawModes()
{
    for (const RawTerminal& terminal : Terminals) {
        if (terminal.Fd >= 0) {
            SetRaw(terminal.Fd, terminal.Saved);
        }
    }
}

TerminalColours HostTerminalColours()
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        return TerminalColours::Eight;
    }
    if (std::string_view(term) == "dumb") {
        return TerminalColours::None;
    }
    const TerminfoSetting setting{std::getenv("TERMINFO"), std::getenv("HOME"),
                                  std::getenv("TERMINFO_DIRS")};
    for (const std::string& file : TerminfoFiles(term, setting)) {
        if (std::optional<std::string> entry = ReadTerminfoStart(file)) {
            return ColoursOfTerminfoEntry(*entry);
        }
    }
    return TerminalColours::Eight;
}
