#include "platform/SerialPortKit.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Telnet.h"
#include "platform/Wait.h"

using namespace std::string_literals;

namespace {

// The far end of the caller's line, as the caller's side of a pseudo-terminal or socket.
struct FarEnd
{
    int Fd = -1;

    void Send(const std::string& bytes) const
    {
        ASSERT_EQ(write(Fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What arrived within a short time.
    std::string Received() const
    {
        std::string bytes;
        pollfd ready{Fd, POLLIN, 0};
        while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t count = read(Fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

    void Close()
    {
        close(Fd);
        Fd = -1;
    }
};

// Ends the test program when a step that must end waits for ever instead.
class Watchdog
{
  public:
    explicit Watchdog(int seconds)
        : Thread([this, seconds] {
              std::unique_lock<std::mutex> lock(Mutex);
              if (!Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return Ended; })) {
                  std::fprintf(stderr, "still waiting after %d s\n", seconds);
                  std::_Exit(3);
              }
          })
    {}

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            Ended = true;
        }
        Done.notify_all();
        Thread.join();
    }

  private:
    std::mutex Mutex;
    std::condition_variable Done;
    bool Ended = false;
    std::thread Thread;
};

// The line over each kind of endpoint: a pseudo-terminal device, an inherited socket, telnet.
class LineTest : public ::testing::TestWithParam<std::string>
{
  protected:
    void SetUp() override
    {
        SetCarrierWatch(0);
        if (GetParam() == "device") {
            int slave = -1;
            ASSERT_EQ(openpty(&Caller.Fd, &slave, nullptr, nullptr, nullptr), 0);
            setenv("TANGLO_COM1", ttyname(slave), 1);
            close(slave);
        } else {
            int pair[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
            Caller.Fd = pair[0];
            DoorSide = pair[1];
            setenv("TANGLO_COM1", (GetParam() + ":" + std::to_string(DoorSide)).c_str(), 1);
        }
        int status = 0;
        OpenPort(1, status, 8, 0, 1, 38400, 3, 0);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(PortIsOpen());
        EXPECT_EQ(PortOpenFailure(), "");
        if (GetParam() == "telnet") {
            ASSERT_EQ(Caller.Received(), TelnetOffer());
        }
    }

    void TearDown() override
    {
        ClosePort();
        SetCarrierWatch(0);
        SetSendDeadline(86400); // as good as none, for the tests that follow
        if (Caller.Fd >= 0) {
            Caller.Close();
        }
        if (DoorSide >= 0) {
            close(DoorSide);
        }
        unsetenv("TANGLO_COM1");
    }

    // The caller's side takes nothing more: on a device line the caller's XOFF, which has
    // stopped the line once the byte behind it has arrived; a socket fills up by itself when
    // its caller reads nothing.
    void HoldLine()
    {
        if (GetParam() == "device") {
            Caller.Send("\x13m");
            ASSERT_EQ(ReadTyped(1), "m");
        }
    }

    // More than the line takes while held: a socket holds a few hundred kilobytes itself.
    std::string Screenful() const
    {
        return std::string(GetParam() == "device" ? 2000 : 4 << 20, 's');
    }

    // What the door reads of the caller's keys, waiting until count of them have come (for a
    // few seconds at the most).
    std::string ReadTyped(std::size_t count)
    {
        std::string typed;
        for (int tries = 0; tries < 200 && typed.size() < count; ++tries) {
            WaitForInput(0.05, true);
            typed += ReadAll();
        }
        return typed;
    }

    std::string ReadAll()
    {
        std::string bytes;
        while (BytesWaiting() != 0) {
            bytes += static_cast<char>(ReadByte());
        }
        return bytes;
    }

    FarEnd Caller;
    int DoorSide = -1;
};

} // namespace

TEST_P(LineTest, BytesGoBothWays)
{
    SendText("Hello, ");
    SendText("caller\r\n");
    FlushPort();
    EXPECT_EQ(Caller.Received(), "Hello, caller\r\n");
    Caller.Send("S7\r");
    ASSERT_EQ(WaitForInput(2, true), WaitResult::Ready);
    std::string typed;
    for (int tries = 0; tries < 50 && typed.size() < 3; ++tries) {
        typed += ReadAll();
        WaitForInput(0.05, true);
    }
    EXPECT_EQ(typed, "S7\r");
    EXPECT_EQ(ReadByte(), 0);
}

TEST_P(LineTest, GatheredOutputGoesOutAtTheWait)
{
    SendText("prompt: ");
    EXPECT_EQ(WaitForInput(0.05, true), WaitResult::TimedOut);
    EXPECT_EQ(Caller.Received(), "prompt: ");
}

TEST_P(LineTest, WaitWakesOnAByteAndTimesOutOtherwise)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForInput(0.2, true), WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Caller.Send("x");
    });
    EXPECT_EQ(WaitForInput(5, true), WaitResult::Ready);
    typist.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(BytesWaiting(), 1);
    EXPECT_EQ(ReadByte(), 'x');
}

namespace {

// A pseudo-terminal takes fewer bytes at once than a socket.
std::string Paste(const std::string& endpoint)
{
    std::string paste;
    const std::size_t size = endpoint == "device" ? 1000 : 20000;
    for (std::size_t at = 0; at < size; ++at) {
        paste += static_cast<char>('a' + at % 26);
    }
    return paste;
}

} // namespace

TEST_P(LineTest, ALongPasteArrivesWholeAndInOrder)
{
    const std::string paste = Paste(GetParam());
    Caller.Send(paste);
    EXPECT_EQ(ReadTyped(paste.size()), paste);
}

// Bytes left unread when more arrive keep their place ahead of the new ones.
TEST_P(LineTest, BytesReadInPartsStayInOrderWithThoseArrivingLater)
{
    Caller.Send("abcdef");
    ASSERT_EQ(WaitForInput(2, true), WaitResult::Ready);
    std::string typed;
    for (int tries = 0; tries < 50 && typed.size() < 2; ++tries) {
        if (BytesWaiting() != 0) {
            typed += static_cast<char>(ReadByte());
        } else {
            WaitForInput(0.05, true);
        }
    }
    ASSERT_EQ(typed, "ab");
    Caller.Send("gh");
    // Past the spacing of the looks, the next wait reads the line while "cdef" still waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int tries = 0; tries < 50 && typed.size() < 8; ++tries) {
        WaitForInput(0.05, true);
        typed += ReadAll();
    }
    EXPECT_EQ(typed, "abcdefgh");
}

// The line ends as the caller's terminal sends them, each part taken in a read of its own.
TEST_P(LineTest, EnterFormsSplitBetweenReadsAndNulsAreDroppedOnTheLine)
{
    const struct
    {
        const char* Name;
        std::string First;
        std::string FirstKeys;
        std::string Second;
        std::string SecondKeys;
    } Cases[] = {
        {"CR, then LF", "A\r", "A\r", "\nB", "B"},
        {"CR, then NUL", "C\r", "C\r", "\0D"s, "D"},
        {"NULs around a key", "\0X\0\0"s, "X", "\0\0E"s, "E"},
        {"lone LF", "F\n", "F\r", "G", "G"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [part, keys] :
             {std::pair{c.First, c.FirstKeys}, {c.Second, c.SecondKeys}}) {
            Caller.Send(part);
            EXPECT_EQ(ReadTyped(keys.size()), keys);
        }
    }
}

TEST_P(LineTest, PurgeDiscardsWhatWasReceived)
{
    Caller.Send(Paste(GetParam()));
    ASSERT_EQ(WaitForInput(2, true), WaitResult::Ready);
    PurgeInput();
    EXPECT_EQ(BytesWaiting(), 0);
}

TEST_P(LineTest, HeldOutputWaitsUntilTheSendDeadlineAndIsThenDropped)
{
    using std::chrono::steady_clock;
    const Watchdog watchdog(30);
    HoldLine();
    SetSendDeadline(0.5);
    const auto start = steady_clock::now();
    SendText(Screenful());
    FlushPort();
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(500));
    // Past the deadline, what the line holds back is dropped without waiting again.
    const auto again = steady_clock::now();
    SendText(Screenful());
    FlushPort();
    EXPECT_LT(steady_clock::now() - again, std::chrono::milliseconds(500));
    EXPECT_TRUE(HeldOutputDropped());
    // A wait whose sending is dropped so ends at once: a deadline of the visit has passed.
    SendText("prompt");
    const auto wait = steady_clock::now();
    EXPECT_EQ(WaitForInput(5, true), WaitResult::TimedOut);
    EXPECT_LT(steady_clock::now() - wait, std::chrono::milliseconds(2500));
    // The caller is still there.
    SetCarrierWatch(2);
    EXPECT_EQ(BytesWaiting(), 0);
    SetCarrierWatch(0);
    if (GetParam() == "device") {
        Caller.Send("\x11"); // XON
    }
    EXPECT_LT(Caller.Received().size(), Screenful().size());
    // Once the line takes bytes again, they go out.
    SetSendDeadline(5);
    SendText("after");
    FlushPort();
    EXPECT_EQ(Caller.Received(), "after");
    EXPECT_FALSE(HeldOutputDropped());
}

TEST_P(LineTest, HangUpIsCarrierLossUnderWatch2)
{
    Caller.Close();
    EXPECT_EQ(WaitForInput(2, true), WaitResult::Ready);
    EXPECT_EQ(BytesWaiting(), 0); // the carrier is ignored under watch 0
    SetCarrierWatch(2);
    EXPECT_THROW(BytesWaiting(), CarrierDropped);
    EXPECT_THROW(SendText("anyone?"), CarrierDropped);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, LineTest, ::testing::Values("device", "fd", "telnet"));

TEST(Telnet, NegotiationNeverReachesTheDoorAndByte255IsDoubled)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    setenv("TANGLO_COM2", ("telnet:" + std::to_string(pair[1])).c_str(), 1);
    int status = 0;
    OpenPort(2, status, 8, 0, 1, 38400, 3, 0);
    FarEnd caller{pair[0]};
    EXPECT_EQ(caller.Received(), TelnetOffer());
    caller.Send("\xff\xfd\x01\xff\xfa\x18\x00xterm\xff\xf0hi\r\n"s);
    std::string typed;
    for (int tries = 0; tries < 50 && typed.size() < 3; ++tries) {
        WaitForInput(0.05, true);
        while (BytesWaiting() != 0) {
            typed += static_cast<char>(ReadByte());
        }
    }
    EXPECT_EQ(typed, "hi\r");
    SendText("\xff"s);
    FlushPort();
    EXPECT_EQ(caller.Received(), "\xff\xff"s);
    ClosePort();
    // The inherited socket stays open for the next program of the visit.
    caller.Send("z");
    char byte = 0;
    EXPECT_EQ(read(pair[1], &byte, 1), 1);
    close(pair[0]);
    close(pair[1]);
    unsetenv("TANGLO_COM2");
}

TEST(SerialPortKit, APortThatCannotOpenSendsNothingAndSaysWhy)
{
    const struct
    {
        const char* Value;
        std::string Failure;
    } Cases[] = {
        {"/nonexistent/ttyX", "TANGLO_COM3=/nonexistent/ttyX: No such file or directory"},
        {"/", "TANGLO_COM3=/: Is a directory"},
        {"fd:9999", "TANGLO_COM3=fd:9999: Bad file descriptor"},
        {"fd:x", "TANGLO_COM3=fd:x: not a descriptor number"},
        {"telnet:", "TANGLO_COM3=telnet:: not a descriptor number"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Value);
        setenv("TANGLO_COM3", c.Value, 1);
        int status = 0;
        OpenPort(3, status, 8, 0, 1, 38400, 3, 0);
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(PortIsOpen());
        EXPECT_EQ(PortOpenFailure(), c.Failure);
        SendText("nobody");
        EXPECT_EQ(BytesWaiting(), 0);
    }
    int status = 0;
    OpenPort(5, status, 8, 0, 1, 38400, 3, 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(PortOpenFailure(), "COM5: no such port (COM1 to COM4)");
    unsetenv("TANGLO_COM3");
}

namespace {

void SendHangupSoon()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGHUP);
    }).detach();
}

// Standard input and output on two pipes, opened as a stdio caller's line with the hang-up
// signals armed; readEnd is where what the door sends comes out. Returns OpenPort's status.
int OpenStdioOnPipes(int& readEnd)
{
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) {
        std::exit(2);
    }
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    readEnd = output[0];
    InstallHangupSignals();
    setenv("TANGLO_COM1", "stdio", 1);
    int status = 1;
    OpenPort(1, status, 8, 0, 1, 38400, 3, 0);
    return status;
}

} // namespace

// The hang-up flag cannot be taken back, so these run in a child process of their own.
TEST(HangupSignal, EndsAWaitAndRaisesCarrierLoss)
{
    EXPECT_EXIT(
        {
            InstallHangupSignals();
            SendHangupSoon();
            const bool signalled = WaitForInput(-1, false) == WaitResult::Signalled;
            SetCarrierWatch(2);
            bool dropped = false;
            try {
                SendText("x");
            } catch (const CarrierDropped&) {
                dropped = true;
            }
            std::exit(signalled && dropped && HangupSignalled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// From a program's first step, SIGINT, SIGQUIT and SIGPIPE do nothing (also once a terminal is
// raw, whose restoring on fatal signals must not take them back), and a hang-up waits until the
// program takes it over.
TEST(HangupSignal, IsHeldFromTheStartAndInterruptsAreIgnored)
{
    EXPECT_EXIT(
        {
            HoldSignalsAtStart();
            int master = -1;
            int slave = -1;
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
                std::exit(2);
            }
            setenv("TANGLO_CONSOLE", ttyname(slave), 1);
            OpenConsole();
            for (const int signalNumber : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM}) {
                kill(getpid(), signalNumber);
            }
            const bool heldBack = !HangupSignalled();
            InstallHangupSignals();
            std::exit(heldBack && HangupSignalled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HangupSignal, CutsASleepShort)
{
    EXPECT_EXIT(
        {
            InstallHangupSignals();
            SendHangupSoon();
            const auto start = std::chrono::steady_clock::now();
            SleepSeconds(20);
            const bool early = std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
            std::exit(early && HangupSignalled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Standard I/O as the line: the BBS connects the caller to the door's descriptors 0 and 1.
TEST(StdioLine, BytesGoBothWaysAndEndOfInputIsCarrierLoss)
{
    EXPECT_EXIT(
        {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
                std::exit(2);
            }
            dup2(pair[1], STDIN_FILENO);
            dup2(pair[1], STDOUT_FILENO);
            close(pair[1]);
            setenv("TANGLO_COM1", "stdio", 1);
            int status = 1;
            OpenPort(1, status, 8, 0, 1, 38400, 3, 0);
            SendText("menu");
            FlushPort();
            FarEnd caller{pair[0]};
            const bool sent = caller.Received() == "menu";
            caller.Send("Q");
            const bool ready = WaitForInput(2, true) == WaitResult::Ready && ReadByte() == 'Q';
            shutdown(pair[0], SHUT_WR);
            SetCarrierWatch(2);
            bool dropped = false;
            try {
                for (int tries = 0; tries < 100; ++tries) {
                    WaitForInput(0.02, true);
                    BytesWaiting();
                }
            } catch (const CarrierDropped&) {
                dropped = true;
            }
            std::exit(status == 0 && sent && ready && dropped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A caller who has gone while the door writes: the write's broken pipe is carrier loss, and the
// signal of the broken pipe is ignored.
TEST(StdioLine, ABrokenPipeOnOutputIsCarrierLoss)
{
    EXPECT_EXIT(
        {
            int readEnd = -1;
            const int status = OpenStdioOnPipes(readEnd);
            close(readEnd); // nobody reads what the door sends
            SetCarrierWatch(2);
            SendText("menu");
            FlushPort();
            bool dropped = false;
            try {
                SendText("more");
            } catch (const CarrierDropped&) {
                dropped = true;
            }
            std::exit(status == 0 && dropped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A caller's side that takes nothing more (a BBS that stopped reading its pipe) must not keep
// the visit from ending at the hang-up signal, even after a part of the text went out.
TEST(StdioLine, AStalledWriteIsGivenUpAtTheHangUpSignal)
{
    EXPECT_EXIT(
        {
            int readEnd = -1;
            const int status = OpenStdioOnPipes(readEnd);
            const pthread_t sender = pthread_self();
            std::thread([sender] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                pthread_kill(sender, SIGHUP);
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(3); // still blocked in the write
            }).detach();
            SendText(std::string(1 << 20, 'x')); // far more than the pipe holds
            FlushPort();
            std::_Exit(status == 0 && HangupSignalled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A BBS that stopped reading the pipe of the door's standard output: the write, which would
// block in the system for ever on a shared description, waits under the send deadline instead.
TEST(StdioLine, AHeldWriteToAPipeEndsAtTheSendDeadline)
{
    EXPECT_EXIT(
        {
            const Watchdog watchdog(20);
            int readEnd = -1;
            const int status = OpenStdioOnPipes(readEnd);
            SetSendDeadline(0.3);
            const auto start = std::chrono::steady_clock::now();
            SendText(std::string(1 << 20, 'x')); // far more than the pipe holds
            FlushPort();
            const bool waited =
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300);
            std::_Exit(status == 0 && waited ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A telnet caller's connection reset (not closed in order) is carrier loss.
TEST(TelnetLine, AConnectionResetIsCarrierLoss)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int caller = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int door = accept(listener, nullptr, nullptr);
    close(listener);
    setenv("TANGLO_COM2", ("telnet:" + std::to_string(door)).c_str(), 1);
    int status = 1;
    OpenPort(2, status, 8, 0, 1, 38400, 3, 0);
    ASSERT_EQ(status, 0);
    const linger reset{1, 0};
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(caller); // unread bytes (the offer) and no lingering: the connection is reset
    EXPECT_EQ(WaitForInput(2, true), WaitResult::Ready);
    SetCarrierWatch(2);
    EXPECT_THROW(BytesWaiting(), CarrierDropped);
    SetCarrierWatch(0);
    ClosePort();
    close(door);
    unsetenv("TANGLO_COM2");
}

// A pseudo-terminal always keeps 8 data bits without parity, so only the rest is seen here.
TEST(DeviceLine, TakesTheSettingsOfTheOpening)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    setenv("TANGLO_COM4", ttyname(slave), 1);
    const struct
    {
        int DataBits;
        int ParityCode;
        std::int32_t Rate;
        int FlowCode;
        speed_t Speed;
        bool SoftwareFlow;
        bool HardwareFlow;
    } Cases[] = {
        {8, 0, 38400, 3, B38400, true, true},
        {7, 1, 2400, 1, B2400, true, false},
        {7, 2, 28800, 2, B19200, false, true},
        {8, 0, 115200, 0, B115200, false, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Rate);
        int status = 1;
        OpenPort(4, status, c.DataBits, c.ParityCode, 1, c.Rate, c.FlowCode, 0);
        ASSERT_EQ(status, 0);
        termios settings{};
        ASSERT_EQ(tcgetattr(slave, &settings), 0);
        EXPECT_EQ(cfgetospeed(&settings), c.Speed);
        EXPECT_EQ((settings.c_iflag & IXON) != 0, c.SoftwareFlow);
        EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, c.HardwareFlow);
        EXPECT_EQ(settings.c_cflag & HUPCL, 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        ClosePort();
    }
    close(master);
    close(slave);
    unsetenv("TANGLO_COM4");
}
