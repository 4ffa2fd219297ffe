#include "platform/Wait.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A part of the program that waits on the read end of a pipe, as the line and the console do.
struct PipePart
{
    int Fds[2] = {-1, -1};
    bool Seen = false;
    int Blocks = 0; // calls of the before-block hook
    double TimeoutSeconds = -1;
    SteadyClock::time_point ReadyAt = SteadyClock::time_point::max();
};

PipePart Part;

void LookAtPart(bool, bool)
{
    char byte = 0;
    Part.Seen = Part.Seen || read(Part.Fds[0], &byte, 1) == 1;
}

bool PartReady(bool)
{
    return Part.Seen || SteadyClock::now() >= Part.ReadyAt;
}

double PartTimeout(bool)
{
    return Part.TimeoutSeconds;
}

int PartDescriptor(bool)
{
    return Part.Fds[0];
}

void PartBlocks()
{
    ++Part.Blocks;
}

constexpr WaitSource PipeSource{nullptr,        LookAtPart, PartReady,  nullptr, PartTimeout,
                                PartDescriptor, nullptr,    PartBlocks, nullptr};

class WaitTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Part = PipePart{};
        ASSERT_EQ(pipe2(Part.Fds, O_NONBLOCK | O_CLOEXEC), 0);
        AddWaitSource(&PipeSource);
    }

    // The part stays registered for the later tests of the run: it must not look at a
    // descriptor whose number another test's line or console has taken meanwhile.
    void TearDown() override
    {
        close(Part.Fds[0]);
        close(Part.Fds[1]);
        Part = PipePart{};
    }
};

TEST_F(WaitTest, ARegisteredPartEndsTheWaitAndIsDrawnOnlyWhenTheWaitBlocks)
{
    ASSERT_EQ(write(Part.Fds[1], "x", 1), 1);
    EXPECT_EQ(WaitForInput(2, false), WaitResult::Ready);
    EXPECT_EQ(Part.Blocks, 0); // what was there already needs no drawing first

    Part.Seen = false;
    EXPECT_EQ(WaitForInput(0.05, false), WaitResult::TimedOut);
    EXPECT_EQ(Part.Blocks, 1);
}

// A part's own deadline (as a lone ESC's) wakes a wait that has none of its own.
TEST_F(WaitTest, APartsTimeoutWakesAWaitWithoutEnd)
{
    Part.TimeoutSeconds = 0.02;
    Part.ReadyAt = SteadyClock::now() + std::chrono::milliseconds(20);
    const auto start = SteadyClock::now();
    EXPECT_EQ(WaitForInput(-1, false), WaitResult::Ready);
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(5));
}

// A descriptor that takes nothing more gives up at the deadline, or at once when it was given
// up before, and tells whether anything went out.
TEST_F(WaitTest, HeldWritesEndAtTheDeadline)
{
    const struct
    {
        bool GiveUpHeld;
        std::size_t Room; // bytes the pipe takes before it holds
    } Cases[] = {{false, 0}, {true, 0}, {false, 100}, {true, 100}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.GiveUpHeld) + " " + std::to_string(c.Room));
        int fds[2] = {-1, -1};
        ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        const std::string filler(65536, 'f');
        while (write(fds[1], filler.data(), filler.size()) > 0) {
        }
        std::string drained(c.Room, '\0');
        if (c.Room > 0) {
            // Pipes free whole pages: read one so that some bytes go out, then the rest holds.
            drained.resize(4096);
            ASSERT_EQ(read(fds[0], drained.data(), drained.size()), 4096);
        }
        const std::string text(8192, 't');
        bool tookBytes = false;
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(30);
        EXPECT_EQ(WriteAllBytes(fds[1], text.data(), text.size(), {false, deadline, c.GiveUpHeld},
                                tookBytes),
                  WriteEnd::HeldPastDeadline);
        EXPECT_EQ(tookBytes, c.Room > 0);
        close(fds[0]);
        close(fds[1]);
    }
}

TEST(WaitWrite, AClosedReaderIsAFailure)
{
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    bool tookBytes = true;
    EXPECT_EQ(WriteAllBytes(fds[1], "x", 1, {}, tookBytes), WriteEnd::Failed);
    EXPECT_FALSE(tookBytes);
    close(fds[1]);
}

// The read end of the pipe that the hang-up signal empties, and the program's own handler.
int EmptiedAtSignal = -1;
struct sigaction HangupHandler
{};

// The reader takes everything at the moment the signal comes: the descriptor that held the
// write takes bytes again when the write comes back cut short.
void EmptyThePipeAndNoteTheHangup(int signalNumber)
{
    char buffer[4096];
    while (read(EmptiedAtSignal, buffer, sizeof buffer) > 0) {
    }
    HangupHandler.sa_handler(signalNumber);
}

// Whether the thread is blocked in a write.
bool BlockedInWrite(pid_t thread)
{
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream calls(task + "/syscall");
    long number = -1;
    if (calls >> number && number == SYS_write) {
        return true;
    }
    // Under qemu-user the kernel sees the host's call numbers: where the thread sleeps tells.
    std::ifstream sleepsIn(task + "/wchan");
    std::string place;
    return sleepsIn >> place && place.find("pipe_write") != std::string::npos;
}

// Writes to a pipe that holds the write until the hang-up signal empties it; 0 when all went
// out.
int WriteCutShortByTheHangUp()
{
    InstallHangupSignals();
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return 2;
    }
    const std::string filler(4096, 'f');
    while (write(fds[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0); // the write blocks, as on a terminal
    EmptiedAtSignal = fds[0];
    struct sigaction emptying
    {};
    emptying.sa_handler = EmptyThePipeAndNoteTheHangup;
    sigemptyset(&emptying.sa_mask);
    sigaction(SIGHUP, &emptying, &HangupHandler);
    const pthread_t writer = pthread_self();
    const pid_t writerId = gettid();
    std::thread([writer, writerId] {
        while (!BlockedInWrite(writerId)) {
            std::this_thread::yield();
        }
        pthread_kill(writer, SIGHUP);
    }).detach();
    const std::string text(8192, 't');
    bool tookBytes = false;
    const WriteEnd end = WriteAllBytes(fds[1], text.data(), text.size(), {}, tookBytes);
    return end == WriteEnd::Written && tookBytes && HangupSignalled() ? 0 : 1;
}

} // namespace

// A hang-up signal that cuts a write short before it took a byte gives up only what the
// descriptor then still holds: the sysop's terminal, quiet again, gets the whole drawing.
TEST(WaitWrite, AWriteCutShortByTheHangUpGoesOnWhileTheDescriptorTakesBytes)
{
    EXPECT_EXIT(std::exit(WriteCutShortByTheHangUp()), ::testing::ExitedWithCode(0), "");
}
