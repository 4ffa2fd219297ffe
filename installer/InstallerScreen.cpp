// The installer's local screen: the background, the frame, asking for keys and lines, and the
// way out.
#include "installer/InstallerScreen.h"

#include <csignal>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"

namespace {

constexpr std::string_view MakerName = "BRINCO";
constexpr std::string_view ProductName = "Tanglo";
constexpr int FrameLeft = 14;
constexpr int FrameRight = FrameInsideRight + 1;
constexpr int FrameTop = 7;
constexpr int FrameBottom = 17;
constexpr int FrameInnerWidth = 50;
constexpr std::size_t LongestLine = 255;
constexpr char Enter = '\r';
constexpr char LineFeed = '\n';
constexpr char Backspace = '\b';
constexpr char Delete = '\x7F';

std::string NextLocalKey();
void DrawFrameShadow();

// The next key from the local keyboard; blocks until one comes.
std::string NextLocalKey()
{
    while (true) {
        std::string key = ReadLocalKey();
        if (!key.empty()) {
            return key;
        }
        // F7, F8 and F10 mean nothing here; left queued they would end every wait at once.
        while (TakeSysopKey() != SysopKey::None) {
        }
        // The sysop's terminal gone (end of input, or an error reading it): no answer can come
        // any more. Started through su, the installer has no controlling terminal, so closing
        // its window sends no SIGHUP; this is the hang-up then.
        if (LocalKeyboardDescriptor() < 0) {
            LogEvent(0, "installer ended: the sysop's terminal went away");
            QuitInstaller();
        }
        if (WaitForInput(-1, false) == WaitResult::Signalled) {
            // Asked to stop (SIGTERM or SIGHUP): leave as "Q" does, saving nothing.
            LogEvent(0, HangupSignalNumber() == SIGHUP
                            ? "installer ended: hang-up signal (SIGHUP)"
                            : "installer ended: termination signal (SIGTERM)");
            QuitInstaller();
        }
    }
}

// The shadow right of and below the frame, made of the background's own characters.
void DrawFrameShadow()
{
    for (int row = FrameTop + 1; row < FrameBottom; ++row) {
        WriteAt(row, FrameRight + 1, ShadowColour, BackgroundRowText(row).substr(FrameRight, 2));
    }
    WriteAt(FrameBottom, FrameRight + 1, ShadowColour, "  ");
    const int shadowRow = FrameBottom + 1;
    WriteAt(shadowRow, FrameLeft + 1, ShadowColour,
            BackgroundRowText(shadowRow).substr(FrameLeft, FrameRight + 2 - FrameLeft));
}

} // namespace

std::string BackgroundRowText(int row)
{
    std::string run;
    while (run.size() < 2 * ScreenColumns) {
        run += MakerName;
        run += ' ';
    }
    // Even rows start a name; odd rows go on with the run that the row above broke off.
    const std::size_t start = row % 2 == 0 ? 0 : ScreenColumns % (MakerName.size() + 1);
    return run.substr(start, ScreenColumns);
}

void DrawInstallerBackground()
{
    OpenConsole();
    SetTextWindow(1, ScreenRows);
    SetLocalColour(TitleColour.Fore, TitleColour.Back);
    ClearTextWindow();
    WriteAt(1, 1, TitleColour,
            std::string(" >>>           ") + std::string(ProductName) +
                " - Single/Multi Node Installation Program            <<< ");
    for (int row = 2; row <= 24; ++row) {
        WriteAt(row, 1, PatternColour, BackgroundRowText(row));
    }
    WriteAt(ScreenRows, 1, TitleColour, "[Q]=Quit");
}

void DrawInstallerFrame(const InstallerRun& run)
{
    const std::string edge(FrameInnerWidth, '\xCD');
    WriteAt(FrameTop, FrameLeft, PromptColour, "\xD5" + edge + "\xB8");
    for (int row = FrameTop + 1; row < FrameBottom; ++row) {
        WriteAt(row, FrameLeft, PromptColour, "\xB3" + std::string(FrameInnerWidth, ' ') + "\xB3");
    }
    WriteAt(FrameBottom, FrameLeft, PromptColour, "\xD4" + edge + "\xBE");
    DrawFrameShadow();
    if (run.ShowNodeLabel) {
        WriteAt(FrameBottom, 57, PlainColour, "Node" + NumberText(run.CurrentNode));
    }
    MoveLocalCursor(FrameTop + 1, 20);
}

void WriteAt(int row, int column, TextColour colour, std::string_view text)
{
    MoveLocalCursor(row, column);
    SetLocalColour(colour.Fore, colour.Back);
    WriteLocal(text);
}

void PauseSeconds(double seconds)
{
    PresentScreen();
    SleepSeconds(seconds);
}

std::string AskKey()
{
    SetLocalColour(PlainColour.Fore, PlainColour.Back);
    const std::string key = UpperCase(NextLocalKey());
    if (key == "Q") {
        QuitInstaller();
    }
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ') {
        WriteLocal(key);
    }
    WriteLocal("\r\n");
    return key;
}

std::string AskLine()
{
    SetLocalColour(PlainColour.Fore, PlainColour.Back);
    std::string line;
    while (true) {
        const std::string key = NextLocalKey();
        if (key.size() != 1) {
            continue; // cursor and function keys do not edit this line
        }
        const char c = key[0];
        if (c == Enter || c == LineFeed) {
            break;
        }
        if (c == Backspace || c == Delete) {
            if (!line.empty()) {
                line.pop_back();
                WriteLocal("\b \b");
            }
        } else if (static_cast<unsigned char>(c) >= ' ' && line.size() < LongestLine) {
            line += c;
            WriteLocal(key);
        }
    }
    WriteLocal("\r\n");
    line = UpperCase(line);
    if (line == "Q") {
        QuitInstaller();
    }
    return line;
}

void QuitInstaller()
{
    SetTextWindow(1, ScreenRows);
    SetLocalColour(BrightWhite, Black);
    ClearTextWindow();
    PresentScreen();
    throw ProgramEnd{0};
}
