// Code page 437 and Unicode: the one table that the sysop's screen and keyboard and a UTF-8
// caller's line share, so that a character looks the same on every screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 form of one code page 437 character, as the sysop's screen shows it (0 and the
// characters below 32 as their glyphs: 0 a blank, 1 a face, 24 an arrow).
std::string Cp437ToUtf8(unsigned char character);
// Appends that form to out.
void AppendCp437Glyph(std::string& out, unsigned char character);

// Appends text to out for a UTF-8 terminal: the characters from 128 on in their UTF-8 form; those
// below 128 (letters, digits, control characters and escape sequences) are the same in both.
void AppendCp437AsUtf8(std::string& out, std::string_view text);

// The code page 437 character (127 to 255) that stands for a Unicode character from 128 on; -1
// when code page 437 has none.
int Cp437FromUnicode(std::uint32_t code);
