// The one wait on Linux: a poll on the descriptors the registered parts name and the pipe that
// the hang-up signals write to.
#include "platform/Wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Input that keeps coming delays the drawing of the console by no more than this.
constexpr long long LongestUndrawnNanoseconds = 50000000;
// The caller's line, the local console and its resize signal (and a test's own parts).
constexpr int MostSources = 8;

volatile std::sig_atomic_t HangupFlag = 0;
int SignalPipe[2] = {-1, -1};
long long PresentedAt = 0; // CoarseNanoseconds of the last drawing before a block
const WaitSource* Sources[MostSources] = {};
int ResizeSignalFd = -1;
int SourceCount = 0;

sigset_t HangupSignals();
void NoteHangup(int signalNumber);
int PollTimeout(double seconds);
void PollOnce(int timeoutMs, bool watchLine);
bool AnyReady(bool watchLine);
bool AnySeen();
void Done();
WriteEnd WaitUntilWritable(int fd, const std::optional<SteadyClock::time_point>& deadline,
                           bool giveUpHeld);

sigset_t HangupSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Only sets the flag (to the signal's number) and wakes the wait; the main flow acts on it at
// its next step.
void NoteHangup(int signalNumber)
{
    const int savedErrno = errno;
    HangupFlag = signalNumber;
    if (SignalPipe[1] >= 0) {
        const char byte = 1;
        const ssize_t written = write(SignalPipe[1], &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

int PollTimeout(double seconds)
{
    if (seconds < 0) {
        return -1;
    }
    return static_cast<int>(std::min(std::ceil(seconds * 1000), 86400000.0));
}

// One poll on the parts' descriptors and the signal pipe, until one is ready or the timeout.
void PollOnce(int timeoutMs, bool watchLine)
{
    pollfd fds[MostSources + 1];
    const WaitSource* polled[MostSources];
    nfds_t count = 0;
    for (int i = 0; i < SourceCount; ++i) {
        const int fd = Sources[i]->Descriptor != nullptr ? Sources[i]->Descriptor(watchLine) : -1;
        if (fd >= 0) {
            polled[count] = Sources[i];
            fds[count++] = {fd, POLLIN, 0};
        }
    }
    const nfds_t parts = count;
    if (SignalPipe[0] >= 0) {
        fds[count++] = {SignalPipe[0], POLLIN, 0};
    }
    if (poll(fds, count, timeoutMs) < 0) {
        return; // a signal: nothing was seen
    }
    for (nfds_t i = 0; i < parts; ++i) {
        if (polled[i]->Polled != nullptr) {
            polled[i]->Polled(fds[i].revents);
        }
    }
}

bool AnyReady(bool watchLine)
{
    return std::any_of(Sources, Sources + SourceCount, [watchLine](const WaitSource* source) {
        return source->Ready != nullptr && source->Ready(watchLine);
    });
}

bool AnySeen()
{
    return std::any_of(Sources, Sources + SourceCount, [](const WaitSource* source) {
        return source->Seen != nullptr && source->Seen();
    });
}

void Done()
{
    for (int i = 0; i < SourceCount; ++i) {
        if (Sources[i]->Done != nullptr) {
            Sources[i]->Done();
        }
    }
}

// The descriptor holds back what is written: waits until it takes bytes again (Written), or
// gives up at a hang-up or at the deadline. Once a deadline has passed, a descriptor found
// holding gives up at once.
WriteEnd WaitUntilWritable(int fd, const std::optional<SteadyClock::time_point>& deadline,
                           bool giveUpHeld)
{
    for (;;) {
        int timeoutMs = -1;
        if (giveUpHeld) {
            return WriteEnd::HeldPastDeadline;
        }
        if (deadline) {
            const auto left = *deadline - SteadyClock::now();
            if (left <= SteadyClock::duration::zero()) {
                return WriteEnd::HeldPastDeadline;
            }
            timeoutMs = PollTimeout(std::chrono::duration<double>(left).count());
        }
        pollfd wanted[2] = {{fd, POLLOUT, 0}, {SignalPipe[0], POLLIN, 0}};
        poll(wanted, SignalPipe[0] >= 0 ? 2 : 1, timeoutMs);
        // A descriptor gone shows here too; the write then finds out how.
        if (wanted[0].revents != 0) {
            return WriteEnd::Written;
        }
        if (HangupFlag != 0) {
            return WriteEnd::Hangup;
        }
    }
}

} // namespace

void AddWaitSource(const WaitSource* source)
{
    if (std::find(Sources, Sources + SourceCount, source) == Sources + SourceCount &&
        SourceCount < MostSources) {
        Sources[SourceCount++] = source;
    }
}

void HoldSignalsAtStart()
{
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    const sigset_t hangups = HangupSignals();
    sigprocmask(SIG_BLOCK, &hangups, nullptr);
}

void InstallHangupSignals()
{
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        SignalPipe[0] = SignalPipe[1] = -1;
    }
    struct sigaction action
    {};
    action.sa_handler = NoteHangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A signal held back since the start is delivered here, into the flag.
    const sigset_t hangups = HangupSignals();
    sigprocmask(SIG_UNBLOCK, &hangups, nullptr);
}

bool HangupSignalled()
{
    return HangupFlag != 0;
}

int HangupSignalNumber()
{
    return HangupFlag;
}

int HangupSignalDescriptor()
{
    return SignalPipe[0];
}

void WatchResizeSignal()
{
    if (ResizeSignalFd >= 0) {
        return;
    }
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, nullptr);
    ResizeSignalFd = signalfd(-1, &resize, SFD_NONBLOCK | SFD_CLOEXEC);
}

int ResizeSignalDescriptor()
{
    return ResizeSignalFd;
}

bool TakeResizeSignal()
{
    bool taken = false;
    signalfd_siginfo info{};
    while (ResizeSignalFd >= 0 && read(ResizeSignalFd, &info, sizeof info) == sizeof info) {
        taken = true;
    }
    return taken;
}

void HoldHangupForNextProgram()
{
    const sigset_t hangups = HangupSignals();
    sigprocmask(SIG_BLOCK, &hangups, nullptr);
    if (HangupFlag != 0) {
        raise(HangupFlag); // pending, as it is blocked
    }
}

void ReleaseHeldHangup()
{
    const sigset_t hangups = HangupSignals();
    sigprocmask(SIG_UNBLOCK, &hangups, nullptr);
}

WaitResult WaitForInput(double timeoutSeconds, bool watchLine)
{
    // The caller's bytes go first: an echo does not wait for the drawing of the console. The
    // console is drawn only when the wait is about to block, so that the rest of a paste that
    // is already there is read and echoed first.
    // The timeout counts from the call: a send that the line held back has used up its part.
    const auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                 std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    bool sent = true;
    for (int i = 0; i < SourceCount; ++i) {
        if (Sources[i]->BeforeWait != nullptr && !Sources[i]->BeforeWait()) {
            sent = false;
        }
    }
    if (!sent) {
        return WaitResult::TimedOut;
    }
    bool presented = false;
    bool first = true;
    for (;;) {
        if (HangupFlag != 0) {
            Done();
            return WaitResult::Signalled;
        }
        for (int i = 0; i < SourceCount; ++i) {
            if (Sources[i]->Look != nullptr) {
                Sources[i]->Look(watchLine, first);
            }
        }
        first = false;
        if (AnyReady(watchLine)) {
            Done();
            return WaitResult::Ready;
        }
        const double left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
        if (timeoutSeconds >= 0 && left <= 0) {
            Done();
            return WaitResult::TimedOut;
        }
        double wait = timeoutSeconds < 0 ? -1 : left;
        for (int i = 0; i < SourceCount; ++i) {
            const double partWait =
                Sources[i]->Timeout != nullptr ? Sources[i]->Timeout(watchLine) : -1;
            if (partWait >= 0 && (wait < 0 || partWait < wait)) {
                wait = partWait;
            }
        }
        if (!presented) {
            PollOnce(0, watchLine);
            const bool due = CoarseNanoseconds() - PresentedAt >= LongestUndrawnNanoseconds;
            if (!due && (AnySeen() || HangupFlag != 0)) {
                continue;
            }
            for (int i = 0; i < SourceCount; ++i) {
                if (Sources[i]->BeforeBlock != nullptr) {
                    Sources[i]->BeforeBlock();
                }
            }
            PresentedAt = CoarseNanoseconds();
            presented = true;
        }
        PollOnce(PollTimeout(wait), watchLine);
    }
}

// With the hang-up pipe the sleep is a poll on it, so a signal that comes just before the sleep
// still cuts it short.
void SleepUntilHangup(double seconds)
{
    if (seconds <= 0 || HangupSignalled()) {
        return;
    }
    if (SignalPipe[0] >= 0) {
        pollfd wanted{SignalPipe[0], POLLIN, 0};
        poll(&wanted, 1, static_cast<int>(std::ceil(seconds * 1000)));
        return;
    }
    timespec left{static_cast<time_t>(seconds),
                  static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !HangupSignalled()) {
    }
}

// A descriptor that takes nothing more (XOFF from the caller, a full socket or pipe, a stalled
// remote session) is given up at the deadline or once the caller hangs up, so that the visit can
// still end and release the game.
WriteEnd WriteAllBytes(int fd, const char* bytes, unsigned long count, const WriteLimits& limits,
                       bool& tookBytes)
{
    tookBytes = false;
    bool giveUpHeld = limits.GiveUpHeld;
    while (count > 0) {
        // After a hang-up signal only what the descriptor takes at once goes out: a part that
        // went out, or a write that the signal cut short before it took anything, is followed
        // by more only while the descriptor is not holding.
        pollfd ready{fd, POLLOUT, 0};
        if (HangupSignalled() && poll(&ready, 1, 0) <= 0) {
            return WriteEnd::Hangup;
        }
        const ssize_t written = limits.Socket ? send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                              : write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<unsigned long>(written);
            tookBytes = true;
            giveUpHeld = false;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const WriteEnd held = WaitUntilWritable(fd, limits.Deadline, giveUpHeld);
            if (held != WriteEnd::Written) {
                return held;
            }
        } else if (written < 0 && errno != EINTR) {
            return WriteEnd::Failed;
        }
    }
    return WriteEnd::Written;
}

long long CoarseNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
