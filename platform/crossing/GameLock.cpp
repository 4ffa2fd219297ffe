// The one-caller game lock _TANGLO.XYZ, the name under which a node sets it aside, and the
// turns that the nodes take at it.
#include "platform/crossing/GameLock.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/ProgramStart.h"
#include "platform/TextLines.h"

namespace {

// The most of a caller's name or node text that the lock holds and compares. The door cuts text
// from outside shorter where it enters; the lock's own bound keeps its file within one reading
// below, whatever a caller passes, and makes a reading compare alike whatever a lock file holds.
constexpr std::size_t LockLineLength = 255;
// More than a lock file's two lines; a lock file never holds more.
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

// One reading of the lock file: its bytes (nothing when it is gone) and what they say: the
// holder, and the mark of the program that took it (its third line; empty in a lock without
// one).
struct LockReading
{
    std::optional<std::string> Bytes;
    LockHolder Holder;
    std::string Mark;
    LockState State = LockState::Gone;
};

std::string LockPath(const std::string& gameDir);
std::string AsideLockPath(const LockVisit& visit);
std::string WithoutTrailingZeros(std::string bytes);
LockHolder HolderOf(std::string_view bytes);
std::vector<std::string> LockLines(const LockVisit& visit);
std::string LockLine(std::string_view text);
LockVisit WithinLockLines(const LockVisit& visit);
LockReading ReadLock(const std::string& path, const LockVisit& visit);
bool MayTakeAway(LockState state);
void TakeAwayLock(const LockVisit& visit, const std::string& path);
std::optional<LockHolder> TakeOrReadLock(const LockVisit& visit, bool holdsLock,
                                         const std::string& path);
bool StillInTheGame(const LockReading& reading, const std::string& path);
LockHolder HolderWithoutTurn(const LockVisit& visit, const std::string& path);

std::string LockPath(const std::string& gameDir)
{
    return gameDir + "_TANGLO.XYZ";
}

// The name under which this node sets a lock aside: one of its own, since a node runs one
// visit at a time.
std::string AsideLockPath(const LockVisit& visit)
{
    std::string digits;
    for (const char c : visit.Caller.Node) {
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
        holder.Name = LockLine(lines[0]);
    }
    if (lines.size() > 1) {
        holder.Node = LockLine(lines[1]);
    }
    return holder;
}

// What a visit's lock holds: the caller's name and node, then the mark of the program that takes
// it, which tells whether that program still runs where the hold cannot (the lock seen through
// another mount of the share than the holder's, since a hold is kept by the mount it was taken
// through: sshfs after a remount).
std::vector<std::string> LockLines(const LockVisit& visit)
{
    std::vector<std::string> lines{visit.Caller.Name, visit.Caller.Node};
    const std::string mark = RunningProgramMark();
    if (!mark.empty()) {
        lines.push_back(mark);
    }
    return lines;
}

std::string LockLine(std::string_view text)
{
    return std::string(text.substr(0, LockLineLength));
}

// The visit as its lock names it.
LockVisit WithinLockLines(const LockVisit& visit)
{
    return {visit.GameDir, {LockLine(visit.Caller.Name), LockLine(visit.Caller.Node)}};
}

// The lock file as it reads now, without creating it: a lock removed by its holder a moment
// ago reads as gone.
LockReading ReadLock(const std::string& path, const LockVisit& visit)
{
    LockReading reading;
    reading.Bytes = ReadFileStart(path, LockReadLength);
    if (!reading.Bytes) {
        return reading;
    }
    *reading.Bytes = WithoutTrailingZeros(*reading.Bytes);
    reading.Holder = HolderOf(*reading.Bytes);
    const std::vector<std::string> lines = SplitTextLines(*reading.Bytes);
    if (lines.size() > 2) {
        reading.Mark = lines[2];
    }
    if (reading.Bytes->size() < 2) {
        reading.State = LockState::Free;
    } else if (reading.Holder.Node != visit.Caller.Node) {
        reading.State = LockState::OtherNode;
    } else {
        reading.State = reading.Holder.Name == visit.Caller.Name ? LockState::ThisVisit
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
void TakeAwayLock(const LockVisit& visit, const std::string& path)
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
std::optional<LockHolder> TakeOrReadLock(const LockVisit& visit, bool holdsLock,
                                         const std::string& path)
{
    std::optional<LockReading> unconfirmed;
    int pauses = 0;
    while (!CreateTextFileExclusive(path, LockLines(visit), FileLife::OneVisit)) {
        const LockReading reading = ReadLock(path, visit);
        if (reading.State == LockState::OtherNode) {
            return reading.Holder;
        }
        if (reading.State == LockState::ThisVisit && holdsLock) {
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

// A lock of this node's that a running program holds, or that a program of this machine still
// running took: its visit is in the game.
bool StillInTheGame(const LockReading& reading, const std::string& path)
{
    return (reading.State == LockState::ThisVisit || reading.State == LockState::EarlierCaller) &&
           (FileHeld(path) || MarkedProgramRuns(reading.Mark));
}

// Who is shown as holding the game when no turn was had: the caller that the lock names when
// that one may be inside (another node's, or held by a running program of this node), else an
// unknown caller.
LockHolder HolderWithoutTurn(const LockVisit& visit, const std::string& path)
{
    const LockReading reading = ReadLock(path, visit);
    if (reading.State == LockState::OtherNode || StillInTheGame(reading, path)) {
        return reading.Holder;
    }
    return UnknownHolder;
}

} // namespace

std::optional<LockHolder> TakeGameLock(const LockVisit& caller, bool holdsLock,
                                       const std::function<void(double)>& waitMoment)
{
    const LockVisit visit = WithinLockLines(caller);
    const std::string path = LockPath(visit.GameDir);
    std::optional<LockHolder> holder;
    // The nodes take turns at the lock: a lock set aside by one node while another took the
    // game would otherwise carry that node's fresh lock away, and let a third one in.
    if (!TakeTurnInDirectory(visit.GameDir, TurnWaitSeconds, waitMoment,
                             [&] { holder = TakeOrReadLock(visit, holdsLock, path); })) {
        return HolderWithoutTurn(visit, path);
    }
    return holder;
}

bool TakeOverOwnGameLock(const LockVisit& caller)
{
    const LockVisit visit = WithinLockLines(caller);
    const std::string path = LockPath(visit.GameDir);
    if (ReadLock(path, visit).State != LockState::ThisVisit) {
        return false;
    }
    TakeOverHeldFile(path);
    return true;
}

void ReleaseGameLock(const LockVisit& caller)
{
    const LockVisit visit = WithinLockLines(caller);
    const std::string path = LockPath(visit.GameDir);
    if (ReadLock(path, visit).State == LockState::ThisVisit) {
        DeleteFile(path);
    }
    ReleaseHeldFile();
}

std::optional<LockHolder> ClearGameLock(const std::string& gameDir)
{
    const std::string path = LockPath(gameDir);
    const LockReading reading = ReadLock(path, LockVisit{gameDir, {}});
    WriteTextFile(path, {"ZZZZZ"}, FileLife::OneVisit);
    DeleteFile(path);
    if (reading.State == LockState::Gone || reading.State == LockState::Free) {
        return std::nullopt;
    }
    return reading.Holder;
}
