// The helper thread that waits in a blocking flock, and the wait source that wakes the program's
// poll when it is done.
#include "platform/real/TurnWaiter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Wait.h"

namespace {

// The signal that breaks the helper's lock call off when its wait is given up; it goes to the
// helper alone, which no other signal reaches.
constexpr int BreakOffSignal = SIGALRM;
// A small stack: the helper makes one call.
constexpr std::size_t HelperStack = 64 * 1024;

// The running wait (one at a time: a program waits for one turn), shared with its helper.
struct LockWait
{
    int Fd = -1;
    int WakeFd = -1; // written by the helper when its wait ends
    pthread_t Helper{};
    std::atomic<bool> GivenUp{false};
    std::atomic<bool> Ended{false};
    std::atomic<bool> Had{false};
};

LockWait Current;

void NoteBreakOff(int signalNumber);
void* AwaitLock(void* unused);
bool TurnReady(bool watchLine);
int TurnDescriptor(bool watchLine);
bool StartHelper();

const WaitSource TurnSource = {nullptr,        nullptr, TurnReady, nullptr, nullptr,
                               TurnDescriptor, nullptr, nullptr,   nullptr};

// Only its arrival counts: it ends the helper's flock with EINTR.
void NoteBreakOff(int signalNumber)
{
    static_cast<void>(signalNumber);
}

void* AwaitLock(void* unused)
{
    static_cast<void>(unused);
    sigset_t breakOff;
    sigemptyset(&breakOff);
    sigaddset(&breakOff, BreakOffSignal);
    pthread_sigmask(SIG_UNBLOCK, &breakOff, nullptr);
    int locked = -1;
    while (!Current.GivenUp.load()) {
        locked = flock(Current.Fd, LOCK_EX);
        if (locked == 0 || errno != EINTR) {
            break;
        }
    }
    Current.Had.store(locked == 0);
    Current.Ended.store(true);
    const std::uint64_t one = 1;
    const ssize_t written = write(Current.WakeFd, &one, sizeof one);
    static_cast<void>(written);
    return nullptr;
}

bool TurnReady(bool watchLine)
{
    static_cast<void>(watchLine);
    return Current.WakeFd >= 0 && Current.Ended.load();
}

// Polled for as long as the wait runs, also once the helper is done: it may end between the
// wait's look at TurnReady and its poll, and then only the written descriptor ends that poll (a
// wake-up lost there kept the turn, had by the helper, until the deadline of the wait, and every
// other program waiting for a turn gave up). Once written it stays readable.
int TurnDescriptor(bool watchLine)
{
    static_cast<void>(watchLine);
    return Current.WakeFd;
}

// The helper starts with every signal held back (the hang-up signals stay the main thread's) but
// the one that breaks its wait off.
bool StartHelper()
{
    struct sigaction action
    {};
    action.sa_handler = NoteBreakOff;
    sigemptyset(&action.sa_mask);
    sigaction(BreakOffSignal, &action, nullptr); // no SA_RESTART: the flock is broken off
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setstacksize(&attributes, HelperStack);
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const bool started = pthread_create(&Current.Helper, &attributes, AwaitLock, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    return started;
}

} // namespace

TurnWaiter::TurnWaiter(int fd)
{
    Current.Fd = fd;
    Current.GivenUp.store(false);
    Current.Ended.store(false);
    Current.Had.store(false);
    Current.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (Current.WakeFd < 0) {
        return;
    }
    AddWaitSource(&TurnSource);
    Running = StartHelper();
    if (!Running) {
        close(Current.WakeFd);
        Current.WakeFd = -1;
    }
}

TurnWaiter::~TurnWaiter()
{
    if (!Running) {
        return;
    }
    Current.GivenUp.store(true);
    // The signal may come before the helper is inside its flock: it is sent again until the
    // helper says that it is done.
    while (!Current.Ended.load()) {
        pthread_kill(Current.Helper, BreakOffSignal);
        pollfd done{Current.WakeFd, POLLIN, 0};
        poll(&done, 1, 1);
    }
    pthread_join(Current.Helper, nullptr);
    close(Current.WakeFd);
    Current.WakeFd = -1;
}

bool TurnWaiter::Started() const
{
    return Running;
}

bool TurnWaiter::Ended() const
{
    return Running && Current.Ended.load();
}

bool TurnWaiter::Had() const
{
    return Running && Current.Had.load();
}
