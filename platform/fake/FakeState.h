// What the stand-ins share among themselves: each one's way back to its start, and the clock
// that sleeping and waiting move on.
#pragma once

namespace fake {

void ResetFiles();
void ResetClock();
void ResetConsole();
void ResetPort();
void ResetEnvironment();

// Whether a key of the local keyboard (or a sysop key) waits.
bool LocalKeysQueued();

} // namespace fake
