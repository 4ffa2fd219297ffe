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
    return KeysBeforeFullLook() > 0 && bytesBuffered;
}

int KeysBeforeFullLook()
{
    return KeysInBurst > 0 && KeysInBurst < BurstLookEvery ? BurstLookEvery - KeysInBurst : 0;
}

void CountBurstKeys(int count)
{
    KeysInBurst += count;
}

void EndKeyBurst()
{
    KeysInBurst = 0;
}

void BeginKeyBurst()
{
    KeysInBurst = 1;
}
