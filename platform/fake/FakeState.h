// What the stand-ins share among themselves: each one's way back to its start, and the clock
// that sleeping and waiting move on.
#pragma once

#include <optional>

namespace fake {

void ResetFiles();
void ResetClock();
void ResetConsole();
void ResetPort();
void ResetEnvironment();
void ResetVisitLog();
void ResetProgramMarks();

// The test's action at the start of a wait (BeforeEachWait), if any.
void RunWaitAction();

// Whether a key of the local keyboard (or a sysop key) waits.
bool LocalKeysQueued();

// The stand-in line, for the stand-in wait: sends what is gathered (true when it was dropped at
// the send deadline); whether a hang-up signal was raised; whether the caller's bytes (letting the
// next burst arrive) or a lost carrier wait.
bool SendGatheredForWait();
bool HangupRaised();
bool CallerLineReady();
// When the next of the caller's bursts typed for later arrives (steady clock); none when none is.
std::optional<double> NextCallerBytesAt();

} // namespace fake
