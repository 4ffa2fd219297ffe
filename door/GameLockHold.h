// The visit's hold of the one-caller game lock: taken when the caller enters the game (or found
// as its own by a visit continued after a hand-over) and released by every way out. It waits
// for the nodes' turn only through the wait its caller gives, and shows nothing: the notice of a
// game in use and the end of the program stay with the caller, so that this module uses neither
// the events nor the ways out, and the ways out can release the lock through it.
#pragma once

#include <functional>
#include <optional>

#include "platform/crossing/GameLock.h"

struct DoorRun;

// Takes the game lock for the visit, which then holds it until a way out, and returns nothing;
// or returns who holds the game (the visit holds nothing). While another node has the turn at
// the lock, waitForTurn is called with the longest it may wait.
std::optional<LockHolder> TakeVisitLock(DoorRun& run,
                                        const std::function<void(double)>& waitForTurn);
// A visit continued after a hand-over: counts the game lock as this visit's own when it names
// this visit's caller and node.
void FindOwnGameLock(DoorRun& run);
// Releases the game lock when this visit holds it: every way out does.
void RemoveGameLock(DoorRun& run);
