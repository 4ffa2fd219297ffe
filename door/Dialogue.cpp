// The dialogue with the caller: its lines, prompts and key waits, which are the visit's safe
// points.
#include "door/Dialogue.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorRun.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/StatusBar.h"
#include "door/terminal/VisitClock.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/PasteThrottle.h"
#include "platform/PlainNames.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

namespace {

constexpr std::size_t LongestLine = 255;
const std::string_view Enter = "\r";

void PassLineEnd(DoorRun& run);
double PageThreshold(const VisitState& visit);
void ReplaceVersionMark(std::string& line, std::string_view versionText);
void ShowColourCodedLine(DoorRun& run, const std::string& line);
double StartInput(DoorRun& run, std::string_view prompt);
std::string NextKey(DoorRun& run, double deadline, bool callerScanKeys);
std::string TakeBurstPlainKeys(DoorRun& run);
double WaitTimeout(const DoorRun& run, double deadline, double now);

// The safe point after a line or a prompt: a full page pauses, then the time limit is checked.
void PassLineEnd(DoorRun& run)
{
    if (run.Output.LinesOnPage == PageThreshold(run.Visit)) {
        MorePrompt(run);
    }
    CheckTimeLimit(run);
}

// The caller's screen length less two; the sysop's 23-row window less two in local mode.
double PageThreshold(const VisitState& visit)
{
    if (!visit.LocalMode) {
        return Val(visit.Drop.ScreenLength) - 2;
    }
    return 21;
}

void ReplaceVersionMark(std::string& line, std::string_view versionText)
{
    const auto at = line.find("V####");
    if (at == std::string::npos) {
        return;
    }
    const auto count = versionText.size() < 5 ? versionText.size() : 5;
    line.replace(at, count, versionText.substr(0, count));
}

// A line of a screen file with its colour codes; screen files never stop at the page pause.
void ShowColourCodedLine(DoorRun& run, const std::string& line)
{
    run.ListingMode = Listing::Nonstop;
    std::string piece;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '@' && i + 6 < line.size() && line[i + 6] == '@') {
            WriteText(run.Output, run.Visit, piece);
            ApplyColourCode(run.Output, std::string_view(line).substr(i + 1, 5));
            // The character right after a code is always text, even another "@".
            piece = i + 7 < line.size() ? line.substr(i + 7, 1) : std::string();
            i += 8;
        } else {
            piece += line[i];
            i += 1;
        }
    }
    WriteLine(run, piece);
}

// The start of every input: minutes on the bar, the prompt, a fresh page count. Returns the
// inactivity deadline.
double StartInput(DoorRun& run, std::string_view prompt)
{
    ShowMinutesLeft(run.Visit);
    if (!prompt.empty()) {
        WritePrompt(run, prompt);
    }
    run.Output.LinesOnPage = 0;
    const double now = VisitNow(run.Visit);
    LimitHeldOutput(run.Visit, now);
    return now + InactivitySeconds;
}

// The key wait: the local keyboard first, then the caller's line; blocks until one of them
// (or an event, or the deadline) is due. The clock is read once a pass. The caller's cursor and
// paging keys reach only a mode that moves by them (callerScanKeys); every other mode ignores
// them, as it would the bytes of their sequences. While a caller's visit waits, the minutes on the
// status bar follow the clock (StartInput drew them), and the terminal's answer about its code
// page is acted on when it comes.
std::string NextKey(DoorRun& run, double deadline, bool callerScanKeys)
{
    const bool remote = !run.Visit.LocalMode;
    // As StartInput drew them; read at the first full pass, so that a paste's keys taken
    // without one read no clock.
    std::optional<long> minutesShown;
    std::string key; // one for every pass, so that the key found is returned without a copy
    for (;;) {
        if (remote && SpareLooksForBurst(ReceivedBytesBuffered())) {
            key = TakeCallerKey(run.Ahead, run.Visit, false);
            SettleAwaitedAnswer(run.Ahead, run.Visit);
            if (!key.empty()) {
                CountBurstKeys(1);
                if (IsScanKey(key) && !callerScanKeys) {
                    continue;
                }
                key = UpperCase(key);
                return key;
            }
        }
        EndKeyBurst();
        // The echo of the keys taken goes out before the looks at both keyboards, which cost a
        // few system calls; within a paste it waits for the paste's last key received.
        if (remote && !ReceivedBytesBuffered()) {
            FlushPort();
        }
        HandlePendingEvents(run);
        const double now = remote ? VisitNow(run.Visit) : 0;
        if (remote && now > deadline) {
            LeaveForInactivity(run);
        }
        // A send held back until the time limit ends the visit here, as the next line would.
        if (remote && HeldOutputDropped()) {
            CheckTimeLimit(run);
        }
        if (remote) {
            const long minutes = MinutesLeftAt(run.Visit, now);
            if (minutesShown && *minutesShown != minutes) {
                ShowMinutesLeft(run.Visit);
            }
            minutesShown = minutes;
        }
        key = TakeLocalKey(run.Ahead);
        bool fromCaller = false;
        if (key.empty() && remote) {
            key = TakeCallerKey(run.Ahead, run.Visit, true);
            fromCaller = !key.empty();
            if (fromCaller) {
                BeginKeyBurst();
            }
            SettleAwaitedAnswer(run.Ahead, run.Visit);
        }
        if (fromCaller && IsScanKey(key) && !callerScanKeys) {
            continue;
        }
        if (!key.empty()) {
            // The caller is active: what follows may be held back as long again.
            LimitHeldOutput(run.Visit, now);
            key = UpperCase(key);
            return key;
        }
        WaitForInput(WaitTimeout(run, deadline, now), remote);
    }
}

// Within a burst of the caller's keys, the plain keys already received that the paste throttle
// lets through before its next full look, upper-cased: the keys that as many NextKey calls would
// return one by one, taken at once, so that a paste is echoed in runs.
std::string TakeBurstPlainKeys(DoorRun& run)
{
    if (run.Visit.LocalMode) {
        return {};
    }
    std::string plain =
        TakeCallerPlainKeys(run.Ahead, static_cast<std::size_t>(KeysBeforeFullLook()));
    CountBurstKeys(static_cast<int>(plain.size()));
    return UpperCase(std::move(plain));
}

// Until the next of the deadlines has just passed: the inactivity exit, the minute on the status
// bar, the moment a lone ESC of the caller counts as a key, the deadline of the terminal's
// answer. A local visit, which has none of them, waits for a key alone. (The console's own lone
// ESC ends the wait as a key by itself.)
double WaitTimeout(const DoorRun& run, double deadline, double now)
{
    if (run.Visit.LocalMode) {
        return -1;
    }
    const double left = deadline - now;
    double timeout = (left > 0 ? left : 0) + JustPast;
    for (const double due : {SecondsToNextMinute(run.Visit, now), CallerKeyTimeout(run.Ahead, now),
                             AwaitedAnswerTimeout(run.Ahead, now)}) {
        if (due >= 0 && due + JustPast < timeout) {
            timeout = due + JustPast;
        }
    }
    return timeout;
}

} // namespace

void WriteLine(DoorRun& run, std::string_view text)
{
    // A safe point: the sysop's keys and a hang-up are acted on before the line goes out.
    HandlePendingEvents(run);
    WriteTextLine(run.Output, run.Visit, text);
    PassLineEnd(run);
}

void WritePrompt(DoorRun& run, std::string_view text)
{
    HandlePendingEvents(run);
    WriteText(run.Output, run.Visit, text);
    PassLineEnd(run);
}

void WriteLineAndBlank(DoorRun& run, std::string_view text)
{
    WriteLine(run, text);
    WriteLine(run, "");
}

void MorePrompt(DoorRun& run)
{
    if (run.ListingMode == Listing::Nonstop) {
        run.Output.LinesOnPage = 0;
        return;
    }
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    WriteLine(run, "");
    WriteColoured(output, visit, "More: [", Colour::BrightWhite);
    WriteColoured(output, visit, "N", Colour::Yellow);
    WriteColoured(output, visit, "]onstop, [", Colour::BrightWhite);
    WriteColoured(output, visit, "S", Colour::Yellow);
    WriteColoured(output, visit, "]top, [", Colour::BrightWhite);
    WriteColoured(output, visit, "ENTER", Colour::Yellow);
    WriteColoured(output, visit, "]? ", Colour::BrightWhite);

    const std::string key = ReadPauseAnswer(run);

    // Back onto the blank line above the rubbed-out prompt, on both screens.
    const int row = LocalCursorRow() > 1 ? LocalCursorRow() - 1 : 1;
    MoveLocalCursor(row, 1);
    if (output.AnsiOn && !visit.LocalMode) {
        SendText("\x1b[A");
    }

    if (key == "N") {
        run.ListingMode = Listing::Nonstop;
    } else if (key == "S") {
        run.ListingMode = Listing::Stopped;
    }
    output.LinesOnPage = 0;
}

void ShowScreenFile(DoorRun& run, std::string_view name)
{
    // The name may hold outside text (the graphics code of the drop file): it names a file of
    // the game directory or none.
    const std::vector<std::string> lines = ReadTextLines(FileInDirectory(run.Visit.GameDir, name));
    for (std::string line : lines) {
        ReplaceVersionMark(line, run.Visit.VersionText);
        if (run.Output.AnsiOn) {
            ShowColourCodedLine(run, line);
        } else {
            WriteLine(run, line);
        }
    }
}

void DrawStatusLine(DoorRun& run)
{
    DrawStatusRows(run.Visit);
    WriteColoured(run.Output, run.Visit, std::string(79, ' '), Colour::BrightWhite);
    WriteLine(run, "");

    MoveLocalCursor(1, 1);
    SetLocalCursorVisible(true);
}

std::string ReadLine(DoorRun& run, std::string_view prompt)
{
    const double deadline = StartInput(run, prompt);
    std::string result;
    for (;;) {
        const std::string key = NextKey(run, deadline, false);
        if (key == Enter) {
            WriteLine(run, "");
            break;
        }
        if (key == "\x08" || key == "\x07") {
            if (!result.empty()) {
                result.pop_back();
                RubOut(run.Visit);
            }
            continue;
        }
        if (IsControlKey(key)) {
            continue;
        }
        // Keys past the longest line are echoed all the same, but not kept.
        EchoKey(run.Visit, key);
        if (result.size() < LongestLine) {
            result += key;
        }
        // The plain keys of a paste that follow it are echoed and kept in one run.
        const std::string plain = TakeBurstPlainKeys(run);
        if (!plain.empty()) {
            EchoKey(run.Visit, plain);
            result.append(plain, 0, LongestLine - std::min(result.size(), LongestLine));
        }
    }
    run.Output.PendingColour.clear();
    return result;
}

std::string ReadKey(DoorRun& run, std::string_view prompt, bool navigationKeys)
{
    const double deadline = StartInput(run, prompt);
    std::string key;
    std::string echo;
    for (;;) {
        key = NextKey(run, deadline, navigationKeys);
        echo = key;
        if (navigationKeys && IsScanKey(key)) {
            // The echo shows the scan-code character ("I" for Page Up).
            echo = key.substr(1);
            const std::string letter = NavigationKey(key);
            if (!letter.empty()) {
                key = letter;
            }
        }
        if (key != Enter && key != " ") {
            break;
        }
    }
    EchoKey(run.Visit, echo + "\r\n");
    run.Output.PendingColour.clear();
    return key;
}

std::string ReadPauseAnswer(DoorRun& run)
{
    const double deadline = StartInput(run, "");
    std::string key;
    do {
        key = NextKey(run, deadline, false);
    } while (key != Enter && key != "N" && key != "S");

    int rubOuts = 40;
    if (key != Enter) {
        EchoKey(run.Visit, key);
        rubOuts = 41;
    }
    for (int i = 0; i < rubOuts; ++i) {
        RubOut(run.Visit);
    }
    WriteLocal("\r\n");
    run.Output.PendingColour.clear();
    return key;
}

void WaitForEnter(DoorRun& run)
{
    const double deadline = StartInput(run, "");
    while (NextKey(run, deadline, false) != Enter) {
    }
    WriteLine(run, "");
    run.Output.PendingColour.clear();
}
