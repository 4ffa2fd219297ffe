#include "platform/Console.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/KeyDecoder.h"
#include "platform/SerialPortKit.h"
#include "platform/TerminfoEntry.h"
#include "platform/Wait.h"

using namespace std::string_literals;

namespace {

// What the terminal shows from now on: read until it stays quiet.
std::string ReadTerminal(int terminal)
{
    std::string bytes;
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// The console drawn on a pseudo-terminal, as on a sysop's terminal.
class ConsoleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        int slave = -1;
        ASSERT_EQ(openpty(&Terminal, &slave, nullptr, nullptr, nullptr), 0);
        setenv("TANGLO_CONSOLE", ttyname(slave), 1);
        // A terminal of sixteen colours, from an entry of the test's own.
        WriteTerminfoEntry("tanglo-test-16", 16);
        setenv("TERMINFO", TerminfoDirectory().c_str(), 1);
        setenv("TERM", "tanglo-test-16", 1);
        close(slave);
        OpenConsole();
        SetLocalColour(7, 0);
        SetTextWindow(1, 25);
        ClearTextWindow();
        PresentScreen();
        Shown();
    }

    void TearDown() override
    {
        CloseConsole();
        std::filesystem::remove_all(TerminfoDirectory());
        close(Terminal);
        unsetenv("TANGLO_CONSOLE");
    }

    std::string Shown() const
    {
        return ReadTerminal(Terminal);
    }

    void Type(const std::string& bytes) const
    {
        ASSERT_EQ(write(Terminal, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int Terminal = -1;
};

} // namespace

TEST_F(ConsoleTest, DrawsOnlyWhenPresentedAndOnlyTheChanges)
{
    MoveLocalCursor(3, 5);
    WriteLocal("Hi");
    EXPECT_EQ(Shown(), "");
    PresentScreen();
    // Expected are a move to row 3, column 5, the colours, the two changed characters and a move
    // to where the cursor now stands, column 7. The rest of the screen is not sent again.
    EXPECT_EQ(Shown(), "\x1b[3;5H\x1b[0;37;40mHi\x1b[3;7H");
    PresentScreen();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(LocalScreen().Cells[2][4].Character, 'H');
}

TEST_F(ConsoleTest, FunctionKeysAreSysopKeysAndOtherKeysStayQueued)
{
    // The bytes are the letter a, F7, cursor up, F10 and the letter b. The sysop keys must be
    // found although an ordinary key waits in front of them.
    Type("a\x1b[18~\x1b[A\x1b[21~b");
    ASSERT_EQ(WaitForInput(2, false), WaitResult::Ready);
    EXPECT_EQ(TakeSysopKey(), SysopKey::AddMinute);
    EXPECT_EQ(TakeSysopKey(), SysopKey::ForceOff);
    EXPECT_EQ(TakeSysopKey(), SysopKey::None);
    EXPECT_EQ(ReadLocalKey(), "a");
    // A key without a character comes as a NUL followed by its scan code. The s suffix is needed
    // to keep the NUL in the string.
    EXPECT_EQ(ReadLocalKey(), "\0"s + static_cast<char>(ScanUp));
    EXPECT_EQ(ReadLocalKey(), "b");
    EXPECT_EQ(ReadLocalKey(), "");
}

TEST_F(ConsoleTest, Utf8OfTheKeyboardIsOneCodePage437Key)
{
    // é, a double line, the euro sign (which code page 437 lacks) and ß.
    Type("\xc3\xa9\xe2\x95\x90\xe2\x82\xac\xc3\x9f");
    // Four characters are typed but three keys come out: the euro sign is dropped without leaving
    // a gap or stray bytes.
    ASSERT_EQ(WaitForInput(2, false), WaitResult::Ready);
    EXPECT_EQ(ReadLocalKey(), "\x82");
    EXPECT_EQ(ReadLocalKey(), "\xcd");
    EXPECT_EQ(ReadLocalKey(), "\xe1");
    EXPECT_EQ(ReadLocalKey(), "");
}

TEST_F(ConsoleTest, LoneEscapeBecomesAKeyAfterAShortWait)
{
    Type("\x1b");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitForInput(2, false), WaitResult::Ready);
    // An escape byte may be the start of a longer sequence, so it is held back briefly. It must be
    // given out well before the 2 seconds of the wait are over.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ReadLocalKey(), "\x1b");
    EXPECT_EQ(ReadLocalKey(), "");
}

TEST_F(ConsoleTest, AResizeRedrawsTheWholeScreenFittedWithinTheWait)
{
    // A status row below the text window, the cursor in the caller's part.
    MoveLocalCursor(24, 2);
    WriteLocal("JOHN DOE");
    SetTextWindow(1, 23);
    MoveLocalCursor(3, 1);
    PresentScreen();
    Shown();
    const winsize small{24, 80, 0, 0};
    ASSERT_EQ(ioctl(Terminal, TIOCSWINSZ, &small), 0);
    kill(getpid(), SIGWINCH);
    // The resize is no key: the wait goes on, and the screen is drawn meanwhile.
    EXPECT_EQ(WaitForInput(0.3, false), WaitResult::TimedOut);
    const std::string drawn = Shown();
    EXPECT_EQ(drawn.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J", 0), 0u);
    // The status rows on the terminal's bottom rows, the caller's last row not shown, and the
    // notice of it on the caller's row farthest from the cursor.
    EXPECT_NE(drawn.find("\x1b[23;1H JOHN DOE"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\x1b[22;1H\x1b[0;97;41m Terminal 80x24: 1 row hidden "),
              std::string::npos)
        << drawn;
    EXPECT_EQ(drawn.find("\x1b[25;"), std::string::npos);
    EXPECT_NE(drawn.find("\x1b[3;1H\x1b[?25h"), std::string::npos);
    // The next drawing puts the notice's row back and leaves the rest as it is; the cursor's
    // row comes last.
    MoveLocalCursor(3, 1);
    WriteLocal("x");
    PresentScreen();
    const std::string next = Shown();
    EXPECT_EQ(next, "\x1b[22;1H\x1b[0;37;40m" + std::string(30, ' ') + "\x1b[3;1Hx\x1b[3;2H");
    EXPECT_EQ(next.find("\x1b[2J"), std::string::npos);
}

TEST_F(ConsoleTest, ColoursFitTheTerminalThatTermNames)
{
    struct Case
    {
        std::string Term;
        int Colours; // the entry's colors; 0 for no entry of the test's own
        bool Reverse;
        std::string Drawn; // a bright white cell on blue
    };
    const Case cases[] = {
        {"tanglo-test-16", 16, false, "\x1b[0;97;44mA"},
        {"tanglo-test-8", 8, false, "\x1b[0;1;37;44mA"},
        {"tanglo-test-mono", -1, true, "\x1b[0;7mA"},
        {"tanglo-test-none", -1, false, "A"},
        {"dumb", 0, false, "A"},
        {"tanglo-test-unknown", 0, false, "\x1b[0;1;37;44mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Term);
        if (c.Colours != 0) {
            WriteTerminfoEntry(c.Term, c.Colours, c.Reverse);
        }
        CloseConsole();
        setenv("TERM", c.Term.c_str(), 1);
        OpenConsole();
        PresentScreen();
        Shown();
        SetLocalColour(BrightWhite, Blue);
        MoveLocalCursor(2, 1);
        WriteLocal("A");
        PresentScreen();
        EXPECT_EQ(Shown(), "\x1b[2;1H" + c.Drawn + "\x1b[2;2H");
        SetLocalColour(LightGrey, Black);
        ClearTextWindow();
    }
}

TEST_F(ConsoleTest, ControlLRedrawsTheScreenAndIsNoKey)
{
    MoveLocalCursor(2, 1);
    WriteLocal("KEEP");
    PresentScreen();
    Shown();
    Type("\x0c"
         "x\n");
    ASSERT_EQ(WaitForInput(2, false), WaitResult::Ready);
    EXPECT_EQ(ReadLocalKey(), "x");
    // A line feed is Enter, as a cooked terminal turns Enter into one.
    EXPECT_EQ(ReadLocalKey(), "\r");
    EXPECT_EQ(ReadLocalKey(), "");
    const std::string drawn = Shown();
    EXPECT_EQ(drawn.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(drawn.find("KEEP"), std::string::npos);
}

// A sysop's terminal that reads nothing more (a stalled remote session) must not keep the
// visit from ending when the caller hangs up.
TEST(ConsoleOnAStalledTerminal, IsGivenUpAtTheHangUpSignal)
{
    // The body runs in a child process and reports by its exit code: 0 when the signal was
    // noticed, 1 when it was not, 2 when there was no pseudo-terminal and 3 when the drawing was
    // still stuck.
    EXPECT_EXIT(
        {
            int terminal = -1;
            int slave = -1;
            if (openpty(&terminal, &slave, nullptr, nullptr, nullptr) != 0) {
                std::exit(2);
            }
            setenv("TANGLO_CONSOLE", ttyname(slave), 1);
            InstallHangupSignals();
            OpenConsole();
            const pthread_t drawer = pthread_self();
            std::thread([drawer] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // The signal is sent to the drawing thread itself, so that it interrupts the write
                // in which that thread hangs.
                pthread_kill(drawer, SIGHUP);
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(3); // still blocked in the write
            }).detach();
            for (int screen = 0; screen < 1000; ++screen) {
                // Screens of A and B take turns, so every one of the 1920 cells changes each time.
                // Nobody reads the other end, and its buffer fills long before 1000 screens are
                // through.
                MoveLocalCursor(1, 1);
                WriteLocal(std::string(80 * 24, screen % 2 == 0 ? 'A' : 'B'));
                PresentScreen();
            }
            std::exit(HangupSignalled() ? 0 : 1); // and the terminal is given back
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// Draws the carrier notice on a terminal that holds the drawing when the caller hangs up and
// reads it all again afterwards; 0 when the next drawing shows the notice.
int DrawAfterAHeldDrawing()
{
    int terminal = -1;
    int slave = -1;
    if (openpty(&terminal, &slave, nullptr, nullptr, nullptr) != 0) {
        return 2;
    }
    setenv("TANGLO_CONSOLE", ttyname(slave), 1);
    InstallHangupSignals();
    OpenConsole();
    PresentScreen();
    ReadTerminal(terminal);
    // The sysop's terminal reads nothing for a while: its buffer fills up.
    const int filler = open(ttyname(slave), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const std::string bytes(4096, 'f');
    pollfd room{filler, POLLOUT, 0};
    do {
        while (write(filler, bytes.data(), bytes.size()) > 0) {
        }
    } while (poll(&room, 1, 100) > 0);
    raise(SIGHUP);
    MoveLocalCursor(5, 10);
    WriteLocal("Carrier gone");
    PresentScreen(); // held: given up at once
    ReadTerminal(terminal);
    PresentScreen();
    return ReadTerminal(terminal).find("Carrier gone") != std::string::npos ? 0 : 1;
}

} // namespace

// A drawing that the sysop's terminal held when the caller hung up leaves the console in use:
// the notice at the end of the visit is drawn once the terminal takes bytes again.
TEST(ConsoleOnATerminalHeldAtTheHangUp, DrawsTheWholeScreenAgainOnceItTakesBytes)
{
    EXPECT_EXIT(std::exit(DrawAfterAHeldDrawing()), ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleWithoutTerminal, KeepsTheScreenInMemoryOnly)
{
    setenv("TANGLO_CONSOLE", "none", 1);
    OpenConsole();
    EXPECT_EQ(LocalKeyboardDescriptor(), -1);
    MoveLocalCursor(1, 1);
    WriteLocal("memory");
    PresentScreen();
    EXPECT_EQ(ScreenRowText(LocalScreen(), 1).substr(0, 6), "memory");
    EXPECT_EQ(ReadLocalKey(), "");
    // With no keyboard to watch, the wait must still end after its time and not hang or report
    // input.
    EXPECT_EQ(WaitForInput(0.05, false), WaitResult::TimedOut);
    CloseConsole();
    unsetenv("TANGLO_CONSOLE");
}
