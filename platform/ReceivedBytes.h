// The caller's bytes that have arrived and wait to be read, as the serial-port kit and its
// stand-in keep them, and the one rule for line ends that every endpoint follows.
#pragma once

#include <string>
#include <string_view>

// Where the caller's bytes left off: after a CR, an LF or NUL that comes next (perhaps only in
// the next read) belongs to the same Enter.
struct LineEnds
{
    bool AfterCr = false;
};

// Appends the caller's bytes to received as the door reads them: CR, CR LF, CR NUL and a lone
// LF each as one Enter (character 13); a NUL on its own is dropped and is never a key (hosts
// pad with NULs, and some write them for ever after a hang-up).
void AppendCallerBytes(LineEnds& ends, std::string_view bytes, std::string& received);

// The first of the waiting bytes, taken off them; 0 when none waits.
int TakeReceivedByte(std::string& received);
