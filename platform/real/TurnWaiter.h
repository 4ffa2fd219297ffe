// The wait for an exclusive lock that another program holds, inside the program's one wait: a
// helper thread blocks in the lock and wakes the wait's poll the moment it has the lock, so that
// the keys, the line and the hang-up signals are taken meanwhile as in every other wait.
#pragma once

// Waits in the background for the exclusive flock of the descriptor, from its making until it
// goes; while it waits, WaitForInput also returns Ready once the wait has ended.
class TurnWaiter
{
  public:
    explicit TurnWaiter(int fd);
    // A wait still running is broken off; a lock it took stays with the descriptor.
    ~TurnWaiter();
    TurnWaiter(const TurnWaiter&) = delete;
    TurnWaiter& operator=(const TurnWaiter&) = delete;

    // False when no helper could be started: the caller tries the lock itself, now and then.
    bool Started() const;
    // Whether the wait has ended: the lock had, or refused for good (no such lock here).
    bool Ended() const;
    // Whether the descriptor has the lock.
    bool Had() const;

  private:
    bool Running = false;
};
