// TANGLO /W: the list of the nodes in use, and the watch of a node: the node's screen drawn by
// the console fitted to this terminal, the sysop keys sent to the node, and what follows the
// visit's end.
#include "launcher/NodeWatch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/ConsoleScreen.h"
#include "platform/RunTimeText.h"
#include "platform/StopReport.h"
#include "platform/Wait.h"
#include "platform/Watch.h"

namespace {

// The exit status of a watch that cannot begin, with the platform's one-line report.
constexpr int WatchStopStatus = 2;
// How long the watch's keys are named over the screen when the watch begins.
constexpr double KeysNoticeSeconds = 5;
// The keys' notice covers the status row's F10 key and its notice, up to the minute keys.
constexpr std::size_t KeysNoticeWidth = 58;
// The key that leaves the watch (either case); the visit goes on.
constexpr char LeaveKey = 'Q';
// While it waits for the node's next caller, the watch tries the node at least this often.
constexpr double NextCallerLookSeconds = 5;
// The key that waits for the node's next caller once a visit has ended.
constexpr char WaitKey = 'W';

// How a watch of one visit ended.
struct WatchOutcome
{
    bool Left = false;    // the sysop left the watch
    bool Watched = false; // the node showed its screen
    std::string Why;      // how the visit ended
    std::string Refusal;  // why the node would not be watched
};

int NodeNumberOf(std::string_view text);
std::string Padded(std::string text, std::size_t width);
std::string ListedLine(const WatchedNode& node);
void ListLine(const std::string& text, DosColour colour, bool toStandardOutput);
int ShowWatchList();
WatchOutcome WatchVisit(int node);
void ShowWatched(const ScreenModel& screen, int node, bool withKeys);
void ShowWatchNotice(const std::vector<std::string>& lines);
bool IsKey(const std::string& key, char letter);
bool ChooseToWait();
bool AwaitNextCaller();

// The node of "/W n": 1 to 99, blanks around it allowed; 0 for anything else.
int NodeNumberOf(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits = text.substr(start, end - start + 1);
    if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<int>(Val(digits));
}

std::string Padded(std::string text, std::size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// Node, caller, program, minutes left and since when, in columns.
std::string ListedLine(const WatchedNode& node)
{
    const std::string number = Padded("", node.Node < 10 ? 3 : 2) + DigitsText(node.Node) + "  ";
    if (!node.Details) {
        return number + "(cannot be watched: " + node.Refusal + ")";
    }
    const WatchDetails& details = *node.Details;
    const std::string minutes = DigitsText(details.MinutesLeft);
    return number + Padded(details.Caller, 26) + " " + Padded(details.Program, 13) + " " +
           Padded("", minutes.size() < 4 ? 4 - minutes.size() : 0) + minutes + " minutes  " +
           details.Since;
}

// A line on the local screen; with no terminal to see it on, on standard output too.
void ListLine(const std::string& text, DosColour colour, bool toStandardOutput)
{
    SetLocalColour(colour, Black);
    WriteLocal(text.substr(0, ScreenColumns - 1) + "\r\n");
    if (toStandardOutput) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
}

int ShowWatchList()
{
    const std::vector<WatchedNode> nodes = ListWatchedNodes();
    const bool toStandardOutput = LocalKeyboardDescriptor() < 0;
    ClearTextWindow();
    // The first row, as on the usage screen, is blank: a terminal of 24 rows does not show it.
    WriteLocal("\r\n");
    if (nodes.empty()) {
        ListLine("No node is in use.", LightGrey, toStandardOutput);
    } else {
        const std::string heading = "Node  " + Padded("Caller", 26) + " " + Padded("Program", 13) +
                                    " " + Padded("Time left", 14) + "Since";
        ListLine(heading, Yellow, toStandardOutput);
        for (const WatchedNode& node : nodes) {
            ListLine(ListedLine(node), BrightWhite, toStandardOutput);
        }
    }
    std::fflush(stdout);
    return 0;
}

// Shows the node's screen until the visit ends or the sysop leaves; F7, F8 and F10 go to the
// node, ^L is the console's own redraw.
WatchOutcome WatchVisit(int node)
{
    WatchOutcome outcome;
    ScreenModel shown;
    const double keysUntil = SteadySeconds() + KeysNoticeSeconds;
    bool keysShown = false;
    for (;;) {
        const bool withKeys = SteadySeconds() < keysUntil;
        bool changed = keysShown && !withKeys;
        for (const WatchMessage& message : TakeWatchMessages()) {
            if (message.Kind == WatchMessageKind::Screen) {
                shown = ScreenFromFrame(message.Text);
                outcome.Watched = true;
                changed = true;
            } else if (message.Kind == WatchMessageKind::End) {
                outcome.Why = message.Text;
            } else if (message.Kind == WatchMessageKind::Refused) {
                outcome.Refusal = message.Text;
            }
        }
        if (changed) {
            ShowWatched(shown, node, withKeys);
            keysShown = withKeys;
        }
        if (!WatchLinkOpen()) {
            CloseWatchLink();
            if (outcome.Watched && outcome.Why.empty()) {
                outcome.Why = "the program ended without its way out";
            }
            return outcome;
        }
        for (SysopKey key = TakeSysopKey(); key != SysopKey::None; key = TakeSysopKey()) {
            SendWatchKey(key);
        }
        for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey()) {
            if (IsKey(key, LeaveKey)) {
                CloseWatchLink();
                outcome.Left = true;
                return outcome;
            }
        }
        const double now = SteadySeconds();
        if (WaitForInput(keysShown ? keysUntil - now : -1, false) == WaitResult::Signalled) {
            CloseWatchLink();
            outcome.Left = true;
            return outcome;
        }
    }
}

// The node's screen, drawn by the console at the next wait; at the start of the watch the
// bottom row names the watch's keys for a few seconds.
void ShowWatched(const ScreenModel& screen, int node, bool withKeys)
{
    ConsoleScreen() = screen;
    if (!withKeys) {
        return;
    }
    // The notice stands on the status bar's key row: on a narrow terminal the row is cut as it
    // is, rather than drawn compact over the notice, until the notice goes.
    ConsoleScreen().Status = {};
    const std::string keys =
        Padded(" Watching node " + DigitsText(node) + ": Q leaves, ^L redraws", KeysNoticeWidth);
    Cell* cells = ConsoleScreen().Cells[ScreenRows - 1].data();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        cells[i] = {static_cast<unsigned char>(keys[i]), Black, LightGrey};
    }
}

// Lines on the bottom rows, over the last screen of the visit, the cursor after the last: each
// short enough for a terminal of 40 columns, where the reason has a row of its own.
void ShowWatchNotice(const std::vector<std::string>& lines)
{
    SetTextWindow(1, ScreenRows);
    int row = ScreenRows - static_cast<int>(lines.size()) + 1;
    for (const std::string& line : lines) {
        MoveLocalCursor(row, 1);
        SetLocalColour(row == ScreenRows ? Yellow : BrightWhite, Red);
        WriteLocal(Padded(line.substr(0, ScreenColumns - 1), ScreenColumns - 1));
        ++row;
    }
    MoveLocalCursor(ScreenRows,
                    static_cast<int>(std::min<std::size_t>(lines.back().size() + 1, 79)));
    SetLocalCursorVisible(true);
    SetLocalColour(LightGrey, Black);
}

bool IsKey(const std::string& key, char letter)
{
    return key.size() == 1 && (key[0] == letter || key[0] == letter + ('a' - 'A'));
}

// W waits for the node's next caller, Q returns (as does a hang-up of this terminal).
bool ChooseToWait()
{
    for (;;) {
        while (TakeSysopKey() != SysopKey::None) {
        }
        for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey()) {
            if (IsKey(key, WaitKey)) {
                return true;
            }
            if (IsKey(key, LeaveKey)) {
                return false;
            }
        }
        if (WaitForInput(-1, false) == WaitResult::Signalled) {
            return false;
        }
    }
}

// Waits until the node's socket is made, or a while has passed (true: try the node again), or
// the sysop returns with Q (false). The directory's notice of a new socket ends the wait at once;
// the look every few seconds is for a notice that never comes (a directory that gives none).
bool AwaitNextCaller()
{
    const double until = SteadySeconds() + NextCallerLookSeconds;
    for (;;) {
        if (WatchSocketAppeared()) {
            return true;
        }
        while (TakeSysopKey() != SysopKey::None) {
        }
        for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey()) {
            if (IsKey(key, LeaveKey)) {
                return false;
            }
        }
        const double left = until - SteadySeconds();
        if (left <= 0) {
            return true;
        }
        if (WaitForInput(left, false) == WaitResult::Signalled) {
            return false;
        }
    }
}

} // namespace

int RunWatch(std::string_view nodeText)
{
    const std::size_t given = nodeText.find_first_not_of(' ');
    if (given == std::string_view::npos) {
        return ShowWatchList();
    }
    const int node = NodeNumberOf(nodeText);
    if (node < 1 || node > 99) {
        ShowStopReport(0, "TANGLO: /W" + std::string(nodeText) + " names no node (1 to 99)", "");
        return WatchStopStatus;
    }
    if (LocalKeyboardDescriptor() < 0) {
        ShowStopReport(0, "TANGLO: /W " + DigitsText(node) + " needs a terminal to watch on", "");
        return WatchStopStatus;
    }
    const std::string name = "Node " + DigitsText(node);
    bool waiting = false;
    std::vector<std::string> state;
    for (;;) {
        // The look-out begins before the try, so that a visit that begins meanwhile is seen.
        if (waiting && !AwaitWatchSocket(node)) {
            ShowStopReport(0,
                           "TANGLO: the game directory cannot be watched for node " +
                               DigitsText(node) + "'s next caller",
                           "");
            return WatchStopStatus;
        }
        const std::string failure = OpenWatchLink(node);
        WatchOutcome outcome;
        if (failure.empty()) {
            outcome = WatchVisit(node);
            if (outcome.Left) {
                return 0;
            }
        }
        // While it waits, the watch keeps saying how the last visit it showed ended.
        if (outcome.Watched) {
            state = {name + ": the visit ended:", "  " + outcome.Why};
        } else if (!waiting || state.empty()) {
            const std::string refusal = !outcome.Refusal.empty() ? outcome.Refusal : failure;
            state = refusal.empty() || refusal == "not in use"
                        ? std::vector<std::string>{name + " is not in use."}
                        : std::vector<std::string>{name + " cannot be watched:", "  " + refusal};
        }
        if (!waiting) {
            state.push_back("W waits for the next caller, Q returns");
            ShowWatchNotice(state);
            state.pop_back();
            if (!ChooseToWait()) {
                return 0;
            }
            waiting = true;
            continue;
        }
        state.push_back("Waiting for the next caller; Q returns");
        ShowWatchNotice(state);
        state.pop_back();
        if (!outcome.Watched && !AwaitNextCaller()) {
            return 0;
        }
    }
}
