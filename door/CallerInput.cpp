// Keyboard input from the caller's line and the local keyboard together: lines, single keys,
// the page-pause answer and the wait for Enter, with echo and the inactivity watch.
#include "door/CallerInput.h"

#include <algorithm>
#include <string>

#include "door/CallerOutput.h"
#include "door/CallerTerminal.h"
#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorRun.h"
#include "door/StatusLine.h"
#include "platform/Console.h"
#include "platform/KeyBurst.h"
#include "platform/KeyDecoder.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

namespace {

const std::string_view InactivityMinutes = "3";
constexpr double InactivitySeconds = 180;
// A wait for a deadline lasts this much longer, so that the deadline has passed when it ends.
constexpr double JustPast = 0.01;
constexpr std::size_t LongestLine = 255;
const std::string_view Enter = "\r";
const std::string_view LocalRubOut = "\x1d \x1d";
const std::string_view RemoteRubOut = "\x08 \x08";

double StartInput(DoorRun& run, std::string_view prompt);
std::string NextKey(DoorRun& run, double deadline, bool callerScanKeys);
double WaitTimeout(const DoorRun& run, double deadline, double now);
[[noreturn]] void LeaveForInactivity(DoorRun& run);
void EchoKey(const DoorRun& run, std::string_view text);
void RubOut(const DoorRun& run);
bool IsControlKey(std::string_view key);
bool IsScanKey(std::string_view key);
std::string NavigationKey(std::string_view key);

// The start of every input: minutes on the bar, the prompt, a fresh page count. Returns the
// inactivity deadline.
double StartInput(DoorRun& run, std::string_view prompt)
{
    ShowMinutesLeft(run);
    if (!prompt.empty()) {
        WritePrompt(run, prompt);
    }
    run.Output.LinesOnPage = 0;
    const double now = VisitNow(run.Visit);
    LimitHeldOutput(run, now);
    return now + InactivitySeconds;
}

// The key wait: the local keyboard first, then the caller's line; blocks until one of them
// (or an event, or the deadline) is due. The clock is read once a pass. The caller's cursor and
// paging keys reach only a mode that moves by them (callerScanKeys); every other mode ignores
// them, as it would the bytes of their sequences.
std::string NextKey(DoorRun& run, double deadline, bool callerScanKeys)
{
    const bool remote = !run.Visit.LocalMode;
    std::string key; // one for every pass, so that the key found is returned without a copy
    for (;;) {
        if (remote && SpareLooksForBurst(ReceivedBytesBuffered())) {
            key = TakeCallerKey(run, false);
            if (!key.empty()) {
                CountBurstKey();
                if (IsScanKey(key) && !callerScanKeys) {
                    continue;
                }
                key = UpperCase(key);
                return key;
            }
        }
        EndKeyBurst();
        HandlePendingEvents(run);
        const double now = remote ? VisitNow(run.Visit) : 0;
        if (remote && now > deadline) {
            LeaveForInactivity(run);
        }
        // A send held back until the time limit ends the visit here, as the next line would.
        if (remote && HeldOutputDropped()) {
            CheckTimeLimit(run);
        }
        key = TakeLocalKey(run);
        bool fromCaller = false;
        if (key.empty() && remote) {
            key = TakeCallerKey(run, true);
            fromCaller = !key.empty();
            if (fromCaller) {
                BeginKeyBurst();
            }
        }
        if (fromCaller && IsScanKey(key) && !callerScanKeys) {
            continue;
        }
        if (!key.empty()) {
            // The caller is active: what follows may be held back as long again.
            LimitHeldOutput(run, now);
            key = UpperCase(key);
            return key;
        }
        WaitForInput(WaitTimeout(run, deadline, now), remote);
    }
}

// Until the inactivity deadline has just passed (none in local mode), or sooner when a lone
// ESC of the caller is about to count as a key. (The console's own lone ESC ends the wait as
// a key by itself.)
double WaitTimeout(const DoorRun& run, double deadline, double now)
{
    if (run.Visit.LocalMode) {
        return -1;
    }
    const double left = deadline - now;
    double timeout = (left > 0 ? left : 0) + JustPast;
    const double callerEscape = CallerKeyTimeout(run, now);
    if (callerEscape >= 0 && callerEscape + JustPast < timeout) {
        timeout = callerEscape + JustPast;
    }
    return timeout;
}

[[noreturn]] void LeaveForInactivity(DoorRun& run)
{
    run.WayOutBegun = true;
    run.EndReason = "inactivity";
    WriteLineAndBlank(run, "");
    WriteLine(run,
              "No input in " + std::string(InactivityMinutes) + " minutes!  Returning to BBS.");
    WaitSeconds(run, 3);
    LeaveDoor(run);
}

void EchoKey(const DoorRun& run, std::string_view text)
{
    WriteLocal(text);
    if (!run.Visit.LocalMode) {
        SendText(text);
    }
}

void RubOut(const DoorRun& run)
{
    WriteLocal(LocalRubOut);
    if (!run.Visit.LocalMode) {
        SendText(RemoteRubOut);
    }
}

// Control characters and the two-character keys (which begin with character 0) sort below a
// blank.
bool IsControlKey(std::string_view key)
{
    return static_cast<unsigned char>(key[0]) < ' ';
}

// A key of two characters: character 0 and a scan code.
bool IsScanKey(std::string_view key)
{
    return key.size() == 2 && key[0] == '\0';
}

// The viewer's letter for a cursor key of the local keyboard; empty for any other key.
std::string NavigationKey(std::string_view key)
{
    if (!IsScanKey(key)) {
        return {};
    }
    switch (static_cast<unsigned char>(key[1])) {
    case ScanPageUp:
        return "P";
    case ScanPageDown:
        return "N";
    case ScanUp:
        return "U";
    case ScanDown:
        return "D";
    case ScanHome:
        return "F";
    case ScanEnd:
        return "L";
    default:
        return {};
    }
}

} // namespace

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
                RubOut(run);
            }
            continue;
        }
        if (IsControlKey(key)) {
            continue;
        }
        // Keys past the longest line are echoed all the same, but not kept.
        EchoKey(run, key);
        if (result.size() < LongestLine) {
            result += key;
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
    EchoKey(run, echo + "\r\n");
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
        EchoKey(run, key);
        rubOuts = 41;
    }
    for (int i = 0; i < rubOuts; ++i) {
        RubOut(run);
    }
    WriteLocal("\r\n");
    run.Output.PendingColour.clear();
    return key;
}

void LimitHeldOutput(const DoorRun& run, double now)
{
    if (!run.Visit.LocalMode) {
        const double end = std::min(now + InactivitySeconds, run.Visit.VisitEndTime);
        SetSendDeadline(end - now + JustPast);
    }
}

void WaitForEnter(DoorRun& run)
{
    const double deadline = StartInput(run, "");
    while (NextKey(run, deadline, false) != Enter) {
    }
    WriteLine(run, "");
    run.Output.PendingColour.clear();
}
