// Turning the bytes of the local terminal's keyboard into keys: plain characters, and
// character 0 plus the scan code for the cursor and function keys.
#pragma once

#include <string>
#include <string_view>

struct DecodedKey
{
    // Bytes used from the input; 0 means more bytes are needed to decide.
    std::size_t Used = 0;
    // One character, or character 0 followed by the scan code; empty for an unknown sequence.
    std::string Key;
};

// Decodes the first key of bytes. With timedOut, a lone ESC (or an unfinished sequence)
// is decided at once instead of waiting for more bytes.
DecodedKey DecodeKey(std::string_view bytes, bool timedOut);

// Scan codes of the keys the door knows.
constexpr unsigned char ScanF7 = 65;
constexpr unsigned char ScanF8 = 66;
constexpr unsigned char ScanF10 = 68;
constexpr unsigned char ScanPageUp = 73;
constexpr unsigned char ScanPageDown = 81;
constexpr unsigned char ScanUp = 72;
constexpr unsigned char ScanDown = 80;
constexpr unsigned char ScanHome = 71;
constexpr unsigned char ScanEnd = 79;
