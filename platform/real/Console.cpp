// The local console on Linux: the screen model drawn lazily on the terminal that
// TANGLO_CONSOLE names (or standard I/O, or nothing), and the keys read from it.
#include "platform/Console.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/ConsoleScreen.h"
#include "platform/KeyDecoder.h"
#include "platform/ScreenFit.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"
#include "platform/real/HandOverProof.h"
#include "platform/real/Terminals.h"
#include "platform/real/Watchers.h"

namespace {

using MonotonicClock = std::chrono::steady_clock;

// How long an ESC may wait for the rest of a key sequence.
constexpr double EscapeWait = 0.05;
// Between waits the keyboard is read no more often than this, so that the door's many looks for
// a key while it is busy do not each cost a system call.
constexpr long long KeyboardLookNanoseconds = 10000000;
// The local key that draws the whole screen again (^L); the visit never needs it as a key.
constexpr char RedrawKey = 12;
// Room for the text written when the terminal is given back.
constexpr std::size_t RestoreRoom = 48;

struct ConsoleState
{
    bool Opened = false;
    int InFd = -1;  // the keyboard; -1 when there is none
    int OutFd = -1; // the terminal drawn on; -1 when the screen is in memory only
    int RawFd = -1; // the terminal put in raw mode
    bool OwnsFd = false;
    bool Drawn = false; // the terminal shows `Last.Shown`
    FittedDrawing Last; // the last drawing: what the terminal shows, fitted to it
    TerminalSize Size;  // the terminal's size when it was last drawn on
    TerminalColours Colours = TerminalColours::Sixteen;
    // Written when the terminal is given back (on every way out, fatal signals included):
    // plain colours, line wrapping on, the cursor shown at the start of the row below the last
    // one that shows anything, so that the last screen (an exit report) stays in view.
    char RestoreText[RestoreRoom] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
    std::string Pending; // keyboard bytes not yet decoded
    MonotonicClock::time_point PendingSince;
    // When the keyboard was last read or found quiet (CoarseNanoseconds).
    long long LastLook = -KeyboardLookNanoseconds;
    // A node run leaves standard I/O to the caller while its line may be there.
    bool StdioLeftToCaller = false;
    // Standard I/O would have been the console but was left to the caller.
    bool StdioForgone = false;
    // The keyboard went away (end of input, an error) during the wait that is going on: that
    // wait ends, once, so that a program waiting for the sysop's keys alone can tell.
    bool KeyboardJustLost = false;
};

ConsoleState StartingConsole();

ConsoleState Console = StartingConsole();

bool LineTakesStdio();
void ReportUnopenedConsole(const char* chosen, int failure);
bool ConsoleOnStdio();
void AttachTerminal(int inFd, int outFd, bool owns);
TerminalSize ReadTerminalSize(int fd);
void DrawScreen(bool full);
void TakeSizeNoticeAway();
void NoteRestorePlace(const ScreenModel& shown);
bool RowShowsAnything(const ScreenModel& screen, int row, int columns);
int ResizeForWait(bool watchLine);
void ResizePolled(short revents);
void CloseConsoleAtExit();
void ReadKeyboardBytes(bool gone);
void DecodePendingKeys(bool decideNow = false);
void QueueKey(const std::string& key);
double PendingSeconds();
double PendingKeyTimeout();
void PumpLocalKeyboard(bool gone);
void LookAtLocalKeyboard();
void NoteLocalKeyboardQuiet();
bool LocalKeysWaiting();
void LookForWait(bool watchLine, bool first);
bool KeysReadyForWait(bool watchLine);
double KeyTimeoutForWait(bool watchLine);
int KeyboardForWait(bool watchLine);
void KeyboardPolled(short revents);
void KeyboardWaitDone();

// What the wait watches of the console: the keyboard, and the screen drawn before it blocks.
constexpr WaitSource ConsoleSource{nullptr,          LookForWait,       KeysReadyForWait,
                                   LocalKeysWaiting, KeyTimeoutForWait, KeyboardForWait,
                                   KeyboardPolled,   PresentScreen,     KeyboardWaitDone};
// The terminal's resize signal, which redraws the screen fitted to the new size at once.
constexpr WaitSource ResizeSource{nullptr,       nullptr,      nullptr, nullptr, nullptr,
                                  ResizeForWait, ResizePolled, nullptr, nullptr};

// The screen left by the program that started this one, if any; colours and the text window
// start afresh, as the run-time sets them at every program start.
ConsoleState StartingConsole()
{
    ConsoleState console;
    // The shared screen and key queue are made now, before any exit handler is registered, so
    // that they outlive every one of them (CloseConsole draws the screen at exit).
    ConsoleScreen();
    LocalKeys();
    AddWaitSource(&ConsoleSource);
    AddWaitSource(&ResizeSource);
    // Only a Tanglo program of this visit hands the screen and the keys over: values that the
    // host passes on in the environment (left by a BBS, set by a script) count for nothing.
    if (TakeHandOverProof()) {
        const char* handed = std::getenv(HandedScreenVariable);
        if (handed != nullptr) {
            ConsoleScreen() = ScreenFromText(handed);
        }
        const char* keys = std::getenv(HandedKeysVariable);
        if (keys != nullptr) {
            QueueKeysFromText(keys);
        }
    }
    unsetenv(HandedScreenVariable);
    unsetenv(HandedKeysVariable);
    return console;
}

// Whether one of the ports is configured to be standard I/O, or (in a node run) port 1, which
// BBS software names for every remote caller, is left to its default, standard I/O.
bool LineTakesStdio()
{
    for (int port = 1; port <= 4; ++port) {
        const char* value = std::getenv(("TANGLO_COM" + std::to_string(port)).c_str());
        if (value != nullptr && std::string(value) == "stdio") {
            return true;
        }
    }
    const char* first = std::getenv("TANGLO_COM1");
    return Console.StdioLeftToCaller && (first == nullptr || *first == '\0');
}

void AttachTerminal(int inFd, int outFd, bool owns)
{
    Console.InFd = inFd;
    Console.OutFd = outFd;
    Console.RawFd = inFd;
    Console.OwnsFd = owns;
    Console.Drawn = false;
    Console.Colours = HostTerminalColours();
    MakeTerminalRaw(inFd, outFd, Console.RestoreText);
    WatchResizeSignal();
    static bool exitArmed = false;
    if (!exitArmed) {
        exitArmed = true;
        std::atexit(CloseConsoleAtExit);
    }
}

void CloseConsoleAtExit()
{
    CloseConsole();
}

void ReadKeyboardBytes(bool gone)
{
    char buffer[256];
    for (;;) {
        pollfd ready{Console.InFd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) {
            break;
        }
        const ssize_t count =
            (ready.revents & POLLIN) != 0 ? read(Console.InFd, buffer, sizeof buffer) : 0;
        if (count <= 0) {
            gone = true;
            break;
        }
        if (Console.Pending.empty()) {
            Console.PendingSince = MonotonicClock::now();
        }
        Console.Pending.append(buffer, static_cast<std::size_t>(count));
    }
    if (gone) {
        Console.InFd = -1; // a hung-up keyboard must not wake every wait
        Console.KeyboardJustLost = true;
    }
}

void DecodePendingKeys(bool decideNow)
{
    while (!Console.Pending.empty()) {
        const bool timedOut = decideNow || PendingSeconds() >= EscapeWait;
        const DecodedKey key = DecodeKey(Console.Pending, timedOut || Console.InFd < 0);
        if (key.Used == 0) {
            return;
        }
        Console.Pending.erase(0, key.Used);
        Console.PendingSince = MonotonicClock::now();
        QueueKey(key.Key);
    }
}

// ^L redraws the screen there and then. A line feed is Enter: between two programs the
// terminal is cooked for a moment, and its line discipline turns an Enter typed then into one.
void QueueKey(const std::string& key)
{
    if (key.size() == 1 && key[0] == RedrawKey) {
        if (Console.OutFd >= 0) {
            DrawScreen(true);
        }
        return;
    }
    QueueLocalKey(key == "\n" ? "\r" : key);
}

double PendingSeconds()
{
    return std::chrono::duration<double>(MonotonicClock::now() - Console.PendingSince).count();
}

// Seconds until a pending lone ESC counts as a key; negative when nothing is pending.
double PendingKeyTimeout()
{
    if (Console.Pending.empty()) {
        return -1;
    }
    return std::max(0.0, EscapeWait - PendingSeconds());
}

// Reads what the local keyboard has sent without waiting; gone when poll reported a hang-up.
void PumpLocalKeyboard(bool gone)
{
    if (Console.InFd >= 0) {
        ReadKeyboardBytes(gone);
        Console.LastLook = CoarseNanoseconds();
    }
    DecodePendingKeys();
}

// Reads the local keyboard unless that was done (or a poll found it quiet) a moment ago;
// decides the keys of what it has sent either way (a lone ESC after its wait).
void LookAtLocalKeyboard()
{
    // Without a keyboard there is nothing to read, and no need to look at the clock.
    if (Console.InFd >= 0 && CoarseNanoseconds() - Console.LastLook >= KeyboardLookNanoseconds) {
        PumpLocalKeyboard(false);
    } else {
        DecodePendingKeys();
    }
}

// Notes that a poll has just found nothing from the local keyboard.
void NoteLocalKeyboardQuiet()
{
    Console.LastLook = CoarseNanoseconds();
}

// Whether a key (or a sysop key) from the local keyboard waits.
bool LocalKeysWaiting()
{
    return !LocalKeys().Keys.empty() || !LocalKeys().SysopKeys.empty();
}

void LookForWait(bool watchLine, bool first)
{
    static_cast<void>(watchLine);
    static_cast<void>(first);
    LookAtLocalKeyboard();
}

bool KeysReadyForWait(bool watchLine)
{
    static_cast<void>(watchLine);
    return LocalKeysWaiting() || Console.KeyboardJustLost;
}

void KeyboardWaitDone()
{
    Console.KeyboardJustLost = false;
}

// A pending lone ESC counts as a key when its wait has passed.
double KeyTimeoutForWait(bool watchLine)
{
    static_cast<void>(watchLine);
    return PendingKeyTimeout();
}

int KeyboardForWait(bool watchLine)
{
    static_cast<void>(watchLine);
    return Console.InFd;
}

void KeyboardPolled(short revents)
{
    if (revents != 0) {
        PumpLocalKeyboard((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
                          (revents & POLLIN) == 0);
    } else {
        NoteLocalKeyboardQuiet();
    }
}

int ResizeForWait(bool watchLine)
{
    static_cast<void>(watchLine);
    return Console.OutFd >= 0 ? ResizeSignalDescriptor() : -1;
}

void ResizePolled(short revents)
{
    if (revents != 0 && TakeResizeSignal() && Console.OutFd >= 0) {
        Console.Drawn = false;
        PresentScreen();
    }
}

// The terminal's rows and columns; 0 when it does not tell.
TerminalSize ReadTerminalSize(int fd)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return {0, 0};
    }
    return {size.ws_row, size.ws_col};
}

// One write: the changes since the last drawing, or the whole screen (with the notice of a
// terminal too small for it, which the next drawing clears).
void DrawScreen(bool full)
{
    FittedDrawing drawing =
        DrawFittedScreen(Console.Last, ConsoleScreen(), full, Console.Size, Console.Colours);
    const std::string& out = drawing.Text;
    bool tookBytes = false;
    const WriteEnd end = out.empty()
                             ? WriteEnd::Written
                             : WriteAllBytes(Console.OutFd, out.data(), out.size(), {}, tookBytes);
    if (end == WriteEnd::Failed) {
        Console.OutFd = -1; // the terminal went away: keep the screen in memory only
    }
    // The size notice is no part of the screen: the row below the last one that shows anything
    // of the screen takes the shell's next line.
    if (full) {
        NoteRestorePlace(FitScreen(drawing.Screen, Console.Size));
    } else if (!out.empty()) {
        NoteRestorePlace(drawing.Shown);
    }
    Console.Last = std::move(drawing);
    // A drawing that the terminal held when the caller hung up was cut anywhere: the next one
    // (the carrier notice at the end of the visit) draws the whole screen, if the terminal then
    // takes it.
    Console.Drawn = end == WriteEnd::Written;
}

// Before the terminal is given back: the screen left in view is the screen, without the notice
// of a terminal too small for it.
void TakeSizeNoticeAway()
{
    if (Console.OutFd < 0 || !Console.Drawn) {
        return;
    }
    FittedDrawing drawing =
        DrawLastScreen(Console.Last, ConsoleScreen(), Console.Size, Console.Colours);
    bool tookBytes = false;
    if (!drawing.Text.empty()) {
        WriteAllBytes(Console.OutFd, drawing.Text.data(), drawing.Text.size(), {}, tookBytes);
        NoteRestorePlace(drawing.Shown);
    }
    Console.Last = std::move(drawing);
}

// The shown screen is the terminal's: its rows are the terminal's rows.
void NoteRestorePlace(const ScreenModel& shown)
{
    const TerminalSize part = ShownPart(Console.Size);
    const int rows = part.Rows;
    int last = 0;
    for (int row = 1; row <= rows; ++row) {
        if (RowShowsAnything(shown, row, part.Columns)) {
            last = row;
        }
    }
    // Below the last row the prompt that follows needs a row of its own: one line end more.
    const std::string place = last < rows ? "\x1b[" + std::to_string(last + 1) + ";1H"
                                          : "\x1b[" + std::to_string(rows) + ";1H\r\n";
    const std::string text = "\x1b[0m\x1b[?7h\x1b[?25h" + place;
    if (text.size() < RestoreRoom) {
        std::copy(text.begin(), text.end(), Console.RestoreText);
        Console.RestoreText[text.size()] = '\0';
    }
}

// Whether the first columns of the row, those the terminal has, show anything.
bool RowShowsAnything(const ScreenModel& screen, int row, int columns)
{
    const auto& cells = screen.Cells[static_cast<std::size_t>(row - 1)];
    return std::any_of(cells.begin(), cells.begin() + columns, [](const Cell& cell) {
        return cell.Character != ' ' || cell.Back != Black;
    });
}

// The sysop would otherwise find no screen and no word of why: one line on standard error and
// in the log. The visit goes on with the screen in memory only.
void ReportUnopenedConsole(const char* chosen, int failure)
{
    const std::string text = std::string("cannot open the console TANGLO_CONSOLE=") + chosen +
                             " (" + std::strerror(failure) + "); the sysop's screen is not drawn";
    const std::string line = "TANGLO: " + text + "\n";
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    static_cast<void>(written);
    LogEvent(0, text);
}

// Whether the console draws on (and reads keys from) standard input and output.
bool ConsoleOnStdio()
{
    return Console.InFd == STDIN_FILENO || Console.OutFd == STDOUT_FILENO;
}

} // namespace

void DetachConsoleFromStdio()
{
    if (ConsoleOnStdio() && !Console.OwnsFd) {
        RestoreTerminal(Console.RawFd);
        Console.InFd = -1;
        Console.OutFd = -1;
        Console.RawFd = -1;
    }
}

void OpenConsole()
{
    if (Console.Opened) {
        return;
    }
    Console.Opened = true;
    const char* chosen = std::getenv("TANGLO_CONSOLE");
    if (chosen != nullptr && std::string(chosen) == "none") {
        return;
    }
    if (chosen != nullptr && *chosen != '\0') {
        const int fd = open(chosen, O_RDWR | O_NOCTTY | O_CLOEXEC);
        const int failure = fd < 0 ? errno : ENOTTY;
        if (fd >= 0 && isatty(fd)) {
            AttachTerminal(fd, fd, true);
            return;
        }
        if (fd >= 0) {
            close(fd);
        }
        ReportUnopenedConsole(chosen, failure);
        return;
    }
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        if (!LineTakesStdio()) {
            AttachTerminal(STDIN_FILENO, STDOUT_FILENO, false);
        } else {
            Console.StdioForgone = Console.StdioLeftToCaller;
        }
    }
}

void LeaveStdioToCaller()
{
    Console.StdioLeftToCaller = true;
}

void TakeStdioForConsole()
{
    Console.StdioLeftToCaller = false;
    if (Console.StdioForgone && Console.InFd < 0 && !LineTakesStdio()) {
        AttachTerminal(STDIN_FILENO, STDOUT_FILENO, false);
    }
    Console.StdioForgone = false;
}

void CloseConsole()
{
    if (!Console.Opened) {
        return;
    }
    PresentScreen();
    TakeSizeNoticeAway();
    RestoreTerminal(Console.RawFd);
    if (Console.OwnsFd) {
        close(Console.RawFd);
    }
    Console.InFd = -1;
    Console.OutFd = -1;
    Console.RawFd = -1;
    Console.OwnsFd = false;
    Console.Opened = false;
}

// The terminal's size is read at every drawing too: a terminal named by TANGLO_CONSOLE belongs
// to another session and gets no resize signal. The node's watchers are sent the screen too.
void PresentScreen()
{
    ShowScreenToWatchers(ConsoleScreen());
    if (Console.OutFd < 0) {
        return;
    }
    const TerminalSize size = ReadTerminalSize(Console.OutFd);
    if (!(size == Console.Size)) {
        Console.Size = size;
        Console.Drawn = false;
    }
    DrawScreen(!Console.Drawn);
}

void HandLocalKeysOver()
{
    if (Console.InFd >= 0) {
        ReadKeyboardBytes(false);
    }
    DecodePendingKeys(true);
    const std::string text = KeysText(LocalKeys());
    if (text.empty()) {
        unsetenv(HandedKeysVariable);
    } else {
        setenv(HandedKeysVariable, text.c_str(), 1);
    }
}

std::string ReadLocalKey()
{
    LookAtLocalKeyboard();
    return TakeQueuedKey();
}

SysopKey TakeSysopKey()
{
    LookAtLocalKeyboard();
    return TakeQueuedSysopKey();
}

int LocalKeyboardDescriptor()
{
    return Console.InFd;
}
