// The run-time's text form of numbers, VAL, and the field read of text files.
#pragma once

#include <string>
#include <string_view>

// A blank (or "-" when negative) and the shortest decimal form with up to 7 significant
// digits, as the run-time prints a number: 42 gives " 42", -3 gives "-3".
std::string NumberText(double value);

// A number as written to a text file: its text form followed by one more blank (" 0 ").
std::string NumberFileText(double value);

// VAL: the longest start of the text, after leading blanks, that forms a decimal number;
// 0 when there is none ("7X" gives 7).
double Val(std::string_view text);

// A field read of one line: leading blanks skipped, the field ends at a comma or the line end.
std::string FieldRead(std::string_view line);

// A whole number as plain decimal digits, without blanks (the form of "#" + number).
std::string DigitsText(long value);
