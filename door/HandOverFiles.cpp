// The hand-over of a running visit between the game and the maintenance program, and the
// one-caller game lock _TANGLO.XYZ.
#include "door/HandOverFiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/CallerOutput.h"
#include "door/CallerTerminal.h"
#include "door/DoorEvents.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/StatusLine.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/ProgramStart.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/TextLines.h"
#include "platform/Wait.h"

namespace {

// More than any caller's name and node text; a lock file never holds more.
constexpr long LockReadLength = 4096;
// A reading of the lock that would take it away (or that finds none) is acted on only when the
// next reading, after this pause and another create, agrees. On a network share this machine's
// cache may show a lock that another machine has removed or replaced a moment ago, or cut it
// short at its old length; the create and a fresh open bring the view up to date.
constexpr double LockSettlePause = 0.05;
// At most this many pauses in one lock check: a few hundred milliseconds in all.
constexpr int LockSettlePauses = 8;
// How long a start waits for its turn at the lock. A turn is a few file operations and at most
// the settling pauses above long; a program that has not ended its turn by then has stopped or
// hangs inside it (a debugger, a frozen machine, a share that does not answer), and the game
// counts as in use.
constexpr double TurnWaitSeconds = 5;
// The turn cannot be waited for in poll: it is tried again after a pause that doubles from the
// first to the longest, so that a turn just ending is had at once and a stopped one costs few
// wake-ups.
constexpr double FirstTurnPause = 0.002;
constexpr double LongestTurnPause = 0.05;

struct LockHolder
{
    std::string Name;
    std::string Node;
};

// Shown as the holder when no turn was had and the lock names nobody who may be in the game:
// whoever holds the turn is unknown.
const LockHolder UnknownHolder{"ANOTHER CALLER", "?"};

// What a reading of the lock file says.
enum class LockState
{
    Gone,          // no file there any more
    Free,          // under 2 bytes: no caller
    ThisVisit,     // this caller on this node
    EarlierCaller, // this node, another caller
    OtherNode      // another node holds the game
};

// One reading of the lock file: its bytes (nothing when it is gone) and what they say.
struct LockReading
{
    std::optional<std::string> Bytes;
    LockHolder Holder;
    LockState State = LockState::Gone;
};

std::string LockPath(const VisitState& visit);
std::string AsideLockPath(const VisitState& visit);
std::string WithoutTrailingZeros(std::string bytes);
LockHolder HolderOf(std::string_view bytes);
LockReading ReadLock(const std::string& path, const VisitState& visit);
bool MayTakeAway(LockState state);
void TakeAwayLock(const VisitState& visit, const std::string& path);
std::optional<LockHolder> TakeOrReadLock(const DoorRun& run, const std::string& path);
bool StillInTheGame(const LockReading& reading, const std::string& path);
LockHolder HolderWithoutTurn(const DoorRun& run, const std::string& path);
void WaitForTurn(DoorRun& run, double seconds);
std::string ScoreFileText(std::int32_t score);

std::string LockPath(const VisitState& visit)
{
    return visit.GameDir + "_TANGLO.XYZ";
}

// The name under which this node sets a lock aside: one of its own, since a node runs one
// visit at a time.
std::string AsideLockPath(const VisitState& visit)
{
    std::string digits;
    for (const char c : visit.DropLine[4]) {
        if (c >= '0' && c <= '9' && digits.size() < 3) {
            digits += c;
        }
    }
    return visit.GameDir + "_TANGLO.Y" + (digits.empty() ? "00" : digits);
}

// The bytes without the zero bytes at their end, which hold no caller: what a lock file that a
// crash left zero-filled holds.
std::string WithoutTrailingZeros(std::string bytes)
{
    bytes.erase(bytes.find_last_not_of('\0') + 1);
    return bytes;
}

// The two lines of a lock; a missing second line reads as an empty node text.
LockHolder HolderOf(std::string_view bytes)
{
    const std::vector<std::string> lines = SplitTextLines(bytes);
    LockHolder holder;
    if (!lines.empty()) {
        holder.Name = lines[0];
    }
    if (lines.size() > 1) {
        holder.Node = lines[1];
    }
    return holder;
}

// The lock file as it reads now, without creating it: a lock removed by its holder a moment
// ago reads as gone.
LockReading ReadLock(const std::string& path, const VisitState& visit)
{
    LockReading reading;
    reading.Bytes = ReadFileStart(path, LockReadLength);
    if (!reading.Bytes) {
        return reading;
    }
    *reading.Bytes = WithoutTrailingZeros(*reading.Bytes);
    reading.Holder = HolderOf(*reading.Bytes);
    if (reading.Bytes->size() < 2) {
        reading.State = LockState::Free;
    } else if (reading.Holder.Node != visit.DropLine[4]) {
        reading.State = LockState::OtherNode;
    } else {
        reading.State = reading.Holder.Name == visit.DropLine[10] ? LockState::ThisVisit
                                                                  : LockState::EarlierCaller;
    }
    return reading;
}

// What this node takes away: no lock, or a lock left on this node.
bool MayTakeAway(LockState state)
{
    return state == LockState::Free || state == LockState::ThisVisit ||
           state == LockState::EarlierCaller;
}

// Takes away a lock that this node may take away. It is renamed aside first, so that of several
// nodes finding it only one goes on, and is deleted only when what was set aside reads, twice
// alike, as such a lock; anything else (a lock that another node wrote in that moment, or one
// that this machine's cache showed wrongly) is put back.
void TakeAwayLock(const VisitState& visit, const std::string& path)
{
    const std::string aside = AsideLockPath(visit);
    if (!RenameFile(path, aside, FileLife::OneVisit)) {
        return;
    }
    const LockReading first = ReadLock(aside, visit);
    const LockReading second = ReadLock(aside, visit);
    if (!second.Bytes) {
        return;
    }
    if (second.State != LockState::Free &&
        (second.Bytes != first.Bytes || !MayTakeAway(second.State))) {
        CreateTextFileExclusive(path, SplitTextLines(*second.Bytes), FileLife::OneVisit);
    }
    DeleteFile(aside);
}

// Takes the lock for this visit, or gives the holder of the game (nothing when this visit holds
// it: taken now, or found as its own by a visit continued after a hand-over). The test for a
// free game and the taking of it are one step, so that of several nodes starting at the same
// moment exactly one gets in; it is the only way in for a new visit. A lock left on this node
// (by an earlier caller, or by this caller in a visit that did not end properly) and a lock
// under 2 bytes are taken away before the next create; so is what has the lock's name without
// being a plain file. A lock of this node that a running program still holds (one that goes on
// after its caller hung up, where the BBS never ended it) is a game in use.
std::optional<LockHolder> TakeOrReadLock(const DoorRun& run, const std::string& path)
{
    const VisitState& visit = run.Visit;
    std::optional<LockReading> unconfirmed;
    int pauses = 0;
    while (!CreateTextFileExclusive(path, {visit.DropLine[10], visit.DropLine[4]},
                                    FileLife::OneVisit)) {
        const LockReading reading = ReadLock(path, visit);
        if (reading.State == LockState::OtherNode) {
            return reading.Holder;
        }
        if (reading.State == LockState::ThisVisit && run.HoldsLock) {
            return std::nullopt;
        }
        if (StillInTheGame(reading, path)) {
            return reading.Holder;
        }
        if (reading.State == LockState::Gone && RemoveIfNotPlainFile(path)) {
            continue;
        }
        const bool confirmed =
            unconfirmed && unconfirmed->Bytes == reading.Bytes && reading.State != LockState::Gone;
        if (!confirmed) {
            // A lock said to be there that keeps changing or cannot be read counts as held.
            if (pauses == LockSettlePauses) {
                return reading.Holder;
            }
            unconfirmed = reading;
            ++pauses;
            SleepSeconds(LockSettlePause);
            continue;
        }
        unconfirmed.reset();
        TakeAwayLock(visit, path);
    }
    // The proof that this visit is still in the game, for the later starts on this node.
    HoldFile(path);
    return std::nullopt;
}

// A lock of this node's that a running program holds: its visit is in the game.
bool StillInTheGame(const LockReading& reading, const std::string& path)
{
    return (reading.State == LockState::ThisVisit || reading.State == LockState::EarlierCaller) &&
           FileHeld(path);
}

// Who is shown as holding the game when no turn was had: the caller that the lock names when
// that one may be inside (another node's, or held by a running program of this node), else an
// unknown caller.
LockHolder HolderWithoutTurn(const DoorRun& run, const std::string& path)
{
    const LockReading reading = ReadLock(path, run.Visit);
    if (reading.State == LockState::OtherNode || StillInTheGame(reading, path)) {
        return reading.Holder;
    }
    return UnknownHolder;
}

// Waits a moment for another program's turn to end, as every wait of the visit does: the
// sysop's keys and a hang-up act, a lost carrier ends the visit, and what is typed meanwhile is
// kept for the first input.
void WaitForTurn(DoorRun& run, double seconds)
{
    HandlePendingEvents(run);
    KeepKeysTypedMeanwhile(run.Ahead, run.Visit);
    WaitForInput(seconds, !run.Visit.LocalMode);
    HandlePendingEvents(run);
    KeepKeysTypedMeanwhile(run.Ahead, run.Visit);
}

// The score as written to a text file, with all its digits: the run-time prints a 32-bit
// integer in full, where the 7 digits of a single-precision number would change a large score.
std::string ScoreFileText(std::int32_t score)
{
    return (score < 0 ? "" : " ") + DigitsText(score) + " ";
}

} // namespace

[[noreturn]] void HandOver(DoorRun& run, std::string_view programName)
{
    const VisitState& visit = run.Visit;
    const PlayerValues& player = run.Player;
    RunHook(run.Hooks.BeforeHandOver, run);
    WriteTextFile(visit.GameDir + "_TANGLO.POS", {"1", visit.StartParam}, FileLife::OneVisit);
    WriteTextFile(visit.GameDir + "_TANGLO.TMP",
                  {visit.StartParam, "", NumberFileText(VisitEndTimeOfDay(visit)),
                   NumberFileText(player.FoundRecord), ScoreFileText(player.Score),
                   NumberFileText(player.RecordNumber), player.Name, NumberFileText(0),
                   visit.GraphicsMode, NumberFileText(0)},
                  FileLife::OneVisit);
    if (!visit.LocalMode) {
        ClosePort();
    }
    LogVisitEvent(run, "hand-over to " + std::string(programName));
    // The lock stays: the continued visit finds it as its own.
    StartProgram(programName, {"1", visit.StartParam});
}

void CheckGameLock(DoorRun& run)
{
    const VisitState& visit = run.Visit;
    const std::string path = LockPath(visit);
    std::optional<LockHolder> holder;
    // The nodes take turns at the lock: a lock set aside by one node while another took the
    // game would otherwise carry that node's fresh lock away, and let a third one in.
    const double deadline = VisitNow(visit) + TurnWaitSeconds;
    double pause = FirstTurnPause;
    while (!TakeTurnInDirectory(visit.GameDir, [&] { holder = TakeOrReadLock(run, path); })) {
        const double now = VisitNow(visit);
        if (now >= deadline) {
            holder = HolderWithoutTurn(run, path);
            break;
        }
        WaitForTurn(run, std::min(pause, deadline - now));
        pause = std::min(2 * pause, LongestTurnPause);
    }
    if (holder) {
        ShowGameInUse(run, holder->Name, holder->Node); // outside the turn: it waits 5 seconds
    }
    run.HoldsLock = true;
}

void FindOwnGameLock(DoorRun& run)
{
    const std::string path = LockPath(run.Visit);
    if (ReadLock(path, run.Visit).State == LockState::ThisVisit) {
        run.HoldsLock = true;
        TakeOverHeldFile(path);
    }
}

void RemoveGameLock(DoorRun& run)
{
    if (!run.HoldsLock) {
        return;
    }
    const std::string path = LockPath(run.Visit);
    // A lock taken over meanwhile (after the sysop's reset) belongs to someone else.
    if (ReadLock(path, run.Visit).State == LockState::ThisVisit) {
        DeleteFile(path);
    }
    ReleaseHeldFile();
    run.HoldsLock = false;
}

[[noreturn]] void ShowGameInUse(DoorRun& run, std::string_view name, std::string_view node)
{
    // Another node's caller is inside the game: the notice writes through the caller's output
    // alone, so that no time limit inside it leaves by LeaveDoor, which writes the game's date
    // file.
    CallerOutput& output = run.Output;
    const VisitState& visit = run.Visit;
    // The holder's name and node come from the lock file, which another program wrote from its
    // drop file: characters only, and the name cut so that the notice stays on its line.
    const std::string inUse = visit.ProductTitle + " is currently in use by ";
    const std::string onNode = " on Node #" + OutsideText(node);
    const std::size_t taken = inUse.size() + onNode.size();
    const std::string notice =
        inUse + OutsideText(name, taken < LineWidth ? LineWidth - taken : 0) + onNode;
    ClearScreen(output, visit);
    WriteLine(output, visit);
    WriteLine(output, visit);
    WriteColoured(output, visit, CenterText(notice.substr(0, LineWidth)), Colour::BrightRed);
    WriteLine(output, visit);
    WriteLine(output, visit);
    ShowAndWait(2);
    WriteColoured(output, visit, CenterText("Please try back in a little while!"),
                  Colour::BrightGreen);
    ShowAndWait(3);
    if (!visit.LocalMode) {
        ClosePort();
    }
    LogVisitEnd(run, "game in use by " + std::string(name) + " on node " + std::string(node));
    throw ProgramEnd{0};
}
