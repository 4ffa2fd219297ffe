// The run-time's text form of numbers, VAL, the field read of text files, and the letter case
// and the starts and ends of texts as the run-time compares them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A blank (or "-" when negative) and the shortest decimal form with up to 7 significant
// digits, as the run-time prints a single-precision number: 42 gives " 42", -3 gives "-3",
// 0.5 gives " .5"; a number that needs more than 7 digit places takes the scaled form
// (12345678 gives " 1.234568E+07").
std::string NumberText(double value);

// A number as written to a text file: its text form followed by one more blank (" 0 ").
std::string NumberFileText(double value);

// VAL: the longest start of the text, after leading blanks, that forms a decimal number;
// 0 when there is none ("7X" gives 7). A value beyond single precision gives its largest
// value, with the sign.
double Val(std::string_view text);

// A number held in a 32-bit integer, rounded as the run-time rounds; too large a value is the
// run-time's overflow (error 6), named after what (a file or a setting).
std::int32_t WholeNumber(double value, std::string_view what);

// A field read of one line: leading blanks skipped, the field ends at a comma or the line end
// (blanks before it are not part of it); a field that begins with a double quote ends at the
// closing quote, commas included.
std::string FieldRead(std::string_view line);

// A whole number as plain decimal digits, without blanks (the form of "#" + number).
std::string DigitsText(long value);

// The text with the letters a to z in upper case, as the run-time turns them; every other
// character stays.
std::string UpperCase(std::string text);

// Text that came from outside (a drop file, the caller's typing, a name or word read from a data
// file) as characters only: each control byte (0 to 31 and 127) becomes "?", so that no such text
// can move a cursor, clear a screen or start an escape sequence on a caller's line or the local
// screen. Bytes 128 to 255 stay, as the code page 437 characters they are.
std::string PrintableText(std::string_view text);

// Whether the text begins with start, character for character.
bool BeginsWith(std::string_view text, std::string_view start);

// Whether the text ends with ending, character for character.
bool EndsWith(std::string_view text, std::string_view ending);
