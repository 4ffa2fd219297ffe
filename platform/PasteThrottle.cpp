// The paste throttle's count of the keys of a burst, one for the program, as the caller's line is.
#include "platform/PasteThrottle.h"

namespace {

// The looks come at least once every so many keys of a burst.
constexpr int BurstLookEvery = 32;

// Keys taken since the last full look found one on the caller's line; 0: no burst.
int KeysInBurst = 0;

} // namespace

bool SpareLooksForBurst(bool bytesBuffered)
{
    return KeysInBurst > 0 && KeysInBurst < BurstLookEvery && bytesBuffered;
}

void CountBurstKey()
{
    ++KeysInBurst;
}

void EndKeyBurst()
{
    KeysInBurst = 0;
}

void BeginKeyBurst()
{
    KeysInBurst = 1;
}
