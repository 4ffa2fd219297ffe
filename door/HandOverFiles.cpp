// The hand-over of a running visit between the game and the maintenance program, and the
// one-caller game lock _TANGLO.XYZ.
#include "door/HandOverFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/CallerOutput.h"
#include "door/DoorEvents.h"
#include "door/DoorRun.h"
#include "gamedata/DateFile.h"
#include "gamedata/PlayerFile.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/ProgramStart.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/TextLines.h"

namespace {

// More than any caller's name and node text; a lock file never holds more.
constexpr long LockReadLength = 4096;

struct LockHolder
{
    std::string Name;
    std::string Node;
};

std::string LockPath(const VisitState& visit);
std::string AsideLockPath(const VisitState& visit);
std::string WithoutTrailingZeros(std::string bytes);
std::string ReadLockBytes(const std::string& path);
LockHolder HolderOf(std::string_view bytes);
LockHolder ReadLockHolder(const std::string& path);
bool NamesThisVisit(const LockHolder& holder, const VisitState& visit);
void TakeAwayStaleLock(const VisitState& visit, const std::string& path);
std::string ScoreFileText(std::int32_t score);

std::string LockPath(const VisitState& visit)
{
    return visit.GameDir + "_TANGLO.XYZ";
}

// The name under which this node sets a stale lock aside: one of its own, since a node runs
// one visit at a time.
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

// The bytes without the zero bytes at their end, which hold no caller: what a record read
// gives past the end of a file, or a lock file that a crash left zero-filled.
std::string WithoutTrailingZeros(std::string bytes)
{
    bytes.erase(bytes.find_last_not_of('\0') + 1);
    return bytes;
}

// The lock file's bytes, read in one open that, like the run-time's byte-access open, creates
// an empty file when there is none: a lock removed by its holder a moment ago reads as no lock
// instead of a missing file.
std::string ReadLockBytes(const std::string& path)
{
    return WithoutTrailingZeros(ReadRecord(path, LockReadLength, 1));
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

LockHolder ReadLockHolder(const std::string& path)
{
    return HolderOf(ReadFileBytes(path));
}

bool NamesThisVisit(const LockHolder& holder, const VisitState& visit)
{
    return holder.Name == visit.DropLine[10] && holder.Node == visit.DropLine[4];
}

// A lock file under 2 bytes holds no caller and counts as no lock. It is renamed aside before
// anything else, so that of several nodes finding it only one goes on; when it turns out to
// hold a lock after all (another node was writing it in that moment), that lock is put back.
void TakeAwayStaleLock(const VisitState& visit, const std::string& path)
{
    const std::string aside = AsideLockPath(visit);
    if (!RenameFile(path, aside, FileLife::OneVisit)) {
        return;
    }
    // Measured as the lock was read, so that what is put back is never found stale again.
    const std::string bytes = ReadLockBytes(aside);
    if (bytes.size() >= 2) {
        CreateTextFileExclusive(path, SplitTextLines(bytes), FileLife::OneVisit);
    }
    DeleteFile(aside);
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
    const PlayerValues& player = run.Game.CurrentPlayer;
    SavePlayer(run);
    WriteDateFile(run);
    WriteTextFile(visit.GameDir + "_TANGLO.POS", {"1", visit.StartParam}, FileLife::OneVisit);
    WriteTextFile(visit.GameDir + "_TANGLO.TMP",
                  {visit.StartParam, "", NumberFileText(visit.VisitEndTime),
                   NumberFileText(player.FoundRecord), ScoreFileText(player.Score),
                   NumberFileText(player.RecordNumber), player.Name, NumberFileText(0),
                   visit.GraphicsMode, NumberFileText(0)},
                  FileLife::OneVisit);
    if (visit.LocalMode == 0) {
        ClosePort();
    }
    // The lock stays: the continued visit finds it as its own.
    StartProgram(programName, {"1", visit.StartParam});
}

void CheckGameLock(DoorRun& run)
{
    const VisitState& visit = run.Visit;
    const std::string path = LockPath(visit);
    // The test for a free game and the taking of it are one step, so that of several nodes
    // starting at the same moment exactly one gets in.
    while (!CreateTextFileExclusive(path, {visit.DropLine[10], visit.DropLine[4]},
                                    FileLife::OneVisit)) {
        const std::string bytes = ReadLockBytes(path);
        if (bytes.size() < 2) {
            TakeAwayStaleLock(visit, path);
            continue;
        }
        const LockHolder holder = HolderOf(bytes);
        if (NamesThisVisit(holder, visit)) {
            run.HoldsLock = true;
            return;
        }
        if (holder.Node != visit.DropLine[4]) {
            ShowGameInUse(run, holder.Name, holder.Node);
        }
        // Left on this node by an earlier caller whose visit did not end properly.
        DeleteFile(path);
    }
    run.HoldsLock = true;
}

void FindOwnGameLock(DoorRun& run)
{
    const std::string path = LockPath(run.Visit);
    if (FileExists(path) && NamesThisVisit(ReadLockHolder(path), run.Visit)) {
        run.HoldsLock = true;
    }
}

void RemoveGameLock(DoorRun& run)
{
    if (!run.HoldsLock) {
        return;
    }
    const std::string path = LockPath(run.Visit);
    // A lock taken over meanwhile (after the sysop's reset) belongs to someone else.
    if (FileExists(path) && NamesThisVisit(ReadLockHolder(path), run.Visit)) {
        DeleteFile(path);
    }
    run.HoldsLock = false;
}

[[noreturn]] void ShowGameInUse(DoorRun& run, std::string_view name, std::string_view node)
{
    // Another node's caller is inside the game: a time limit inside this notice must not
    // leave by LeaveDoor, which writes the game's date file.
    run.WayOutBegun = true;
    const VisitState& visit = run.Visit;
    ClearScreen(run);
    WriteLineAndBlank(run);
    WriteColoured(run,
                  CenterText(visit.ProductTitle + " is currently in use by " + std::string(name) +
                             " on Node #" + std::string(node)),
                  Colour::BrightRed);
    WriteLineAndBlank(run);
    WaitSeconds(run, 2);
    WriteColoured(run, CenterText("Please try back in a little while!"), Colour::BrightGreen);
    WaitSeconds(run, 3);
    if (visit.LocalMode == 0) {
        ClosePort();
    }
    throw ProgramEnd{0};
}
