// The one-caller game lock _TANGLO.XYZ: only one caller at a time is inside the game, over all
// nodes together. The lock names the caller who holds the game and that caller's node, and in a
// third line marks the program that took it (machine, process); the nodes take turns at it, and
// a visit in the game holds the file open as proof that it is still there.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Whom a lock names, or would name: the caller's name and node text as the drop file gives them
// (an empty node text in the local modes).
struct LockHolder
{
    std::string Name;
    std::string Node;
};

// The visit at the lock: its game directory (ending in "\", or empty for the current
// directory) and itself as the lock names it.
struct LockVisit
{
    std::string GameDir;
    LockHolder Caller;
};

// Takes the lock for the visit and returns nothing, or returns who holds the game. holdsLock:
// the visit holds the lock already (found as its own after a hand-over). The nodes take turns
// at the lock; while another program has the turn, waitMoment is called with the longest it
// may wait (the program's wait, which ends the moment the turn is free), and after a few seconds
// without a turn the game counts as in use.
std::optional<LockHolder> TakeGameLock(const LockVisit& visit, bool holdsLock,
                                       const std::function<void(double)>& waitMoment);
// A visit continued after a hand-over: whether the lock names this visit's caller and node;
// then this program takes over the hold of the lock.
bool TakeOverOwnGameLock(const LockVisit& visit);
// Deletes the lock when it still names this visit (after the sysop's reset another caller may
// hold it) and gives up the hold.
void ReleaseGameLock(const LockVisit& visit);
// The sysop's reset: the lock goes, whoever holds it. It is written before it is deleted, so
// that the delete never meets a missing file. Returns whom the lock named; nothing when there
// was no lock (or a free one).
std::optional<LockHolder> ClearGameLock(const std::string& gameDir);
