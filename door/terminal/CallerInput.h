// The keys of the caller's line and the local keyboard as the visit's input takes them: their
// kinds, their echo on both screens and the rub-out. It reads and writes and returns: the waits
// for a key are the dialogue's. A hang-up throws CarrierDropped and runs no way out (as all of
// door/terminal/ does: CallerOutput.h).
#pragma once

#include <string>
#include <string_view>

struct VisitState;

// The key's echo on both screens (the caller's only when remote).
void EchoKey(const VisitState& visit, std::string_view text);
// Rubs out the character before the cursor on both screens.
void RubOut(const VisitState& visit);
// Control characters and the two-character keys (which begin with character 0) sort below a
// blank.
bool IsControlKey(std::string_view key);
// A key of two characters: character 0 and a scan code.
bool IsScanKey(std::string_view key);
// The viewer's letter for a cursor key of the local keyboard; empty for any other key.
std::string NavigationKey(std::string_view key);
