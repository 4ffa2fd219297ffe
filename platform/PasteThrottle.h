// The paste throttle of the key wait: inside a burst of bytes already received from the
// caller, the key wait spares its looks at the local keyboard, the events and the clock for a
// few keys, so that a paste is echoed as fast as it arrives; those looks come a few
// microseconds late. The real platform and its stand-in share it.
#pragma once

// Whether the key wait may take its next key from the bytes already received (bytesBuffered)
// without its other looks: a key of a burst came last, and a full look came not long ago.
bool SpareLooksForBurst(bool bytesBuffered);

// How many keys of the burst the key wait may still take without its other looks: 0 when the
// next key needs a full look (no burst, or one whose full look is due).
int KeysBeforeFullLook();

// The key wait took so many keys of the burst with its looks spared.
void CountBurstKeys(int count);

// The key wait looks at everything: the burst is over.
void EndKeyBurst();

// That full look found a key on the caller's line: a burst may follow it.
void BeginKeyBurst();
