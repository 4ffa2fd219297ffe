// The one wait of every program: the hang-up signals and their pipe, and one poll on what the
// parts of the program wait on (the caller's line, the local keyboard), drawing the console just
// before it blocks. The parts register themselves; the door, the launcher and the installer only
// wait.
#pragma once

#include <chrono>
#include <optional>

// The first step of every program, before anything else: SIGINT, SIGQUIT and SIGPIPE are
// ignored (a BBS's terminal may still be cooked while the door starts), and SIGHUP and SIGTERM
// are held back until InstallHangupSignals takes them over, so that one that comes while the
// program starts, or came during the start of a program that handed over to it, is acted on:
// never lost and never fatal.
void HoldSignalsAtStart();

// Makes SIGHUP and SIGTERM set the hang-up flag (and ignores SIGPIPE), then lets through one
// that was held back since the start.
void InstallHangupSignals();

// True once SIGHUP or SIGTERM arrived.
bool HangupSignalled();
// The number of the hang-up signal that arrived (SIGHUP or SIGTERM); 0 when none did.
int HangupSignalNumber();

enum class WaitResult
{
    Ready, // a byte from the caller or a local key may be read
    TimedOut,
    Signalled // a hang-up signal arrived
};

// Sends what is gathered, then blocks in poll on what the registered parts wait on (the
// caller's line only when watchLine) and the hang-up signal until one is ready or the timeout
// (seconds; negative waits without end) passes; the console is drawn just before it blocks. A
// lost carrier counts as ready. When what it sends is dropped, held back past the send
// deadline, it returns TimedOut at once: a deadline of the visit has passed.
WaitResult WaitForInput(double timeoutSeconds, bool watchLine);

// What one part of the program (the caller's line, the local console) waits on, for the
// platform's own services. Every hook may be null.
struct WaitSource
{
    // Before the wait: sends what is gathered; false when it was dropped at a deadline.
    bool (*BeforeWait)();
    // Reads what has arrived without waiting; first is the wait's first look, which a part
    // found quiet a moment ago may skip (its poll sees it).
    void (*Look)(bool watchLine, bool first);
    // Whether what the program waits for may be read now.
    bool (*Ready)(bool watchLine);
    // Whether the last poll saw input that the next look reads.
    bool (*Seen)();
    // Seconds until the part must be looked at again without a wake-up; negative: none.
    double (*Timeout)(bool watchLine);
    // The descriptor to poll for reading; -1: none this time.
    int (*Descriptor)(bool watchLine);
    // What the poll found on that descriptor (0: quiet).
    void (*Polled)(short revents);
    // Just before the wait blocks.
    void (*BeforeBlock)();
    // The wait returns: what its poll saw holds no longer.
    void (*Done)();
};

// Registers a part once (a second registration of the same record is ignored).
void AddWaitSource(const WaitSource* source);

// Sleeps up to the given seconds; returns early when a hang-up signal arrives.
void SleepUntilHangup(double seconds);

// The read end of the pipe that a hang-up signal writes to; -1 before InstallHangupSignals.
int HangupSignalDescriptor();

// The resize signal of the sysop's terminal (SIGWINCH), taken through the wait: from
// WatchResizeSignal on it is held back and read from ResizeSignalDescriptor (so it breaks no
// system call off), and held back so across the start of the next program too, which takes a
// resize that came meanwhile.
void WatchResizeSignal();
// -1 before WatchResizeSignal.
int ResizeSignalDescriptor();
// Whether a resize signal came since the last call; takes it off the descriptor.
bool TakeResizeSignal();

// Holds SIGHUP and SIGTERM back for the program about to be started: one noted already is
// raised again, so that it waits across the exec, with any that comes from now on, until the
// next program takes them over.
void HoldHangupForNextProgram();

// Lets the held-back hang-up signals through again (the program could not be started).
void ReleaseHeldHangup();

// How a write of all the bytes ended.
enum class WriteEnd
{
    Written,
    HeldPastDeadline, // the descriptor took nothing more until the deadline: the rest dropped
    Hangup,           // a hang-up signal came while it took nothing more: the rest dropped
    Failed            // broken pipe, reset, I/O error
};

// What may end a write early besides a hang-up signal.
struct WriteLimits
{
    bool Socket = false; // sent without SIGPIPE and without blocking
    // Until when held output may wait; none: until it goes or the caller hangs up.
    std::optional<std::chrono::steady_clock::time_point> Deadline;
    bool GiveUpHeld =
        false; // the descriptor was found holding past a deadline before: drop at once
};

// Writes all of the bytes to fd, waiting in poll while it takes nothing more, until the
// deadline or a hang-up signal; tookBytes tells whether any byte went out.
WriteEnd WriteAllBytes(int fd, const char* bytes, unsigned long count, const WriteLimits& limits,
                       bool& tookBytes);

// Nanoseconds of a cheap monotonic clock a few milliseconds coarse, for spacing out the looks
// at the keyboard and the line while the door is busy.
long long CoarseNanoseconds();
