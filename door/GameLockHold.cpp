// The visit's hold of the game lock: the lock named after the visit's caller and node, taken,
// found again after a hand-over and released.
#include "door/GameLockHold.h"

#include "door/DoorRun.h"

namespace {

LockVisit LockVisitOf(const VisitState& visit);

// The visit as the game lock names it.
LockVisit LockVisitOf(const VisitState& visit)
{
    return {visit.GameDir, {visit.Drop.CallerName, visit.Drop.NodeText}};
}

} // namespace

std::optional<LockHolder> TakeVisitLock(DoorRun& run,
                                        const std::function<void(double)>& waitForTurn)
{
    std::optional<LockHolder> holder =
        TakeGameLock(LockVisitOf(run.Visit), run.HoldsLock, waitForTurn);
    if (!holder) {
        run.HoldsLock = true;
    }
    return holder;
}

void FindOwnGameLock(DoorRun& run)
{
    if (TakeOverOwnGameLock(LockVisitOf(run.Visit))) {
        run.HoldsLock = true;
    }
}

void RemoveGameLock(DoorRun& run)
{
    if (!run.HoldsLock) {
        return;
    }
    ReleaseGameLock(LockVisitOf(run.Visit));
    run.HoldsLock = false;
}
