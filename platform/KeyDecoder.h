// Turning the bytes of a keyboard into keys: plain characters, and character 0 plus the scan
// code for the cursor and function keys. The sysop's terminal and a caller's terminal send the
// same sequences, as VT100, xterm and ANSI-BBS terminals do; UTF-8 comes in as the code page 437
// character it stands for.
#pragma once

#include <string>
#include <string_view>

struct DecodedKey
{
    // Bytes used from the input; 0 means more bytes are needed to decide.
    std::size_t Used = 0;
    // One character, or character 0 followed by the scan code; empty for what is no key of ours
    // (an unknown sequence, a character that code page 437 lacks, a broken UTF-8 sequence).
    std::string Key;
    // For a cursor position report (ESC [ row ; column R), the terminal's answer to a question
    // about its cursor: row and column from 1. It is never a key. 0 for anything else.
    int ReportRow = 0;
    int ReportColumn = 0;
};

// Decodes the first key of the sysop's keyboard (a UTF-8 terminal; its Backspace key's DEL is
// backspace). With timedOut, a lone ESC (or an unfinished sequence) is decided at once instead
// of waiting for more bytes.
DecodedKey DecodeKey(std::string_view bytes, bool timedOut);

// Decodes the first key of a caller's terminal, as DecodeKey does (DEL is backspace here too),
// with two differences: its bytes are code page 437 unless utf8; and only the cursor, Home,
// End, Page Up and Page Down keys come out, so that no caller's key is ever one of the sysop's
// function keys.
DecodedKey DecodeCallerKey(std::string_view bytes, bool timedOut, bool utf8);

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
