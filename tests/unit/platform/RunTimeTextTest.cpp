/*
 * Checks the conversions between numbers and text, the reading of a field from a line, and small
 * string helpers for letter case, text ends and printable output. Nearly all the tests loop over a
 * table of inputs and expected results, with a trace that names the failing row. No state is
 * shared between the tests, so a row can be added without touching the others.
 */
#include "platform/RunTimeText.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(NumberText, PrintsAsTheRunTime)
{
    // Seven significant digits decide the form: 9999999 still fits and stays plain, while 10000000
    // needs eight and turns into 1E+07. Longer values are rounded, so 12345678 gives 1.234568E+07.
    // A value that is not negative has a blank where the minus would stand, and no zero is put
    // before the point.
    const struct
    {
        double Value;
        const char* Text;
    } Cases[] = {
        {0, " 0"},
        {42, " 42"},
        {-3, "-3"},
        {45296.37, " 45296.37"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {1.0 / 3.0, " .3333333"},
        {2.0 / 3.0, " .6666667"},
        {100, " 100"},
        {9999999, " 9999999"},
        {10000000, " 1E+07"},
        {12345678, " 1.234568E+07"},
        {-12345678, "-1.234568E+07"},
        {0.0000001, " .0000001"},
        {0.00000001, " 1E-08"},
        {0.000000015, " 1.5E-08"},
        {59940, " 59940"},
        {86399.99, " 86399.99"},
        {0.1, " .1"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(NumberText(c.Value), c.Text);
    }
}

TEST(NumberText, FileFormHasOneMoreBlank)
{
    EXPECT_EQ(NumberFileText(0), " 0 ");
    EXPECT_EQ(NumberFileText(-12.5), "-12.5 ");
}

TEST(Val, TakesTheLongestNumberAtTheStart)
{
    // Reading stops at the first character that cannot continue the number: "  -3.5e2x" skips the
    // blanks, takes -3.5e2 and leaves the x, giving -350. An exponent letter without digits is
    // ignored, so "1E+" is 1. D works like E, and text without a number gives 0.
    const struct
    {
        const char* Text;
        double Value;
    } Cases[] = {
        {"7X", 7},        {"", 0},          {"  -3.5e2x", -350}, {".", 0},   {"-", 0},
        {"COM2", 0},      {"  42  ", 42},   {"1E", 1},           {"1E+", 1}, {"2D3", 2000},
        {"+.5", 0.5},     {"12.", 12},      {"59940", 59940},    {"3 4", 3}, {"\t8", 8},
        {"-0.25", -0.25}, {"1.5E-1", 0.15},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(Val(c.Text), c.Value);
    }
}

TEST(Val, StaysWithinSinglePrecision)
{
    // Too large a number is held at the largest float with its sign kept. 1E39 lies above that
    // limit of about 3.4E38 and is cut, 1E38 lies below it and stays.
    const double largest = std::numeric_limits<float>::max();
    const struct
    {
        const char* Text;
        double Value;
    } Cases[] = {
        {"1E999", largest}, {"-1E999", -largest}, {"1E39", largest},
        {"9D99", largest},  {"1E38", 1e38},       {"1E-999", 0},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        const double value = Val(c.Text);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_DOUBLE_EQ(value, c.Value);
        // A double can hold 1E39, so only the narrowing to float shows that the limit was applied.
        EXPECT_TRUE(std::isfinite(static_cast<float>(value)));
    }
}

TEST(FieldRead, EndsAtCommaOrLineEnd)
{
    // Blanks around an unquoted field are dropped. Inside quotes a comma belongs to the field, and
    // a quote left open runs to the line end.
    const struct
    {
        const char* Line;
        const char* Field;
    } Cases[] = {
        {"  JOHN DOE", "JOHN DOE"},
        {"DOE, JOHN", "DOE"},
        {" 0 ", "0"},
        {"", ""},
        {",X", ""},
        {"\"DOE, JOHN\" rest", "DOE, JOHN"},
        {"  \"OPEN QUOTE", "OPEN QUOTE"},
        {"_TANGLO.C07", "_TANGLO.C07"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(FieldRead(c.Line), c.Field);
    }
}

TEST(DigitsText, PlainDigits)
{
    EXPECT_EQ(DigitsText(7), "7");
    EXPECT_EQ(DigitsText(0), "0");
    EXPECT_EQ(DigitsText(-15), "-15");
    EXPECT_EQ(DigitsText(123456789), "123456789");
}

TEST(LetterCase, OnlyTheLettersAToZBecomeCapitals)
{
    // The signs {}`@[ stand right beside the letter ranges in ASCII, so they catch a range that is
    // off by one.
    const struct
    {
        const char* Text;
        const char* Upper;
    } Cases[] = {{"john doe", "JOHN DOE"},
                 {"_tanglo.c01", "_TANGLO.C01"},
                 {"MiXeD 123 {}`@[", "MIXED 123 {}`@["},
                 {"caf\x82 \xa0", "CAF\x82 \xa0"},
                 {"", ""}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(UpperCase(c.Text), c.Upper);
    }
}

TEST(TextEnds, BeginsAndEndsCompareCharacterForCharacter)
{
    const struct
    {
        const char* Text;
        const char* Part;
        bool Begins;
        bool Ends;
    } Cases[] = {
        {"/I 7", "/I", true, false},
        {"C:\\GAME\\_TANGLO.PAT", "_TANGLO.PAT", false, true},
        {"_tanglo.pat", "_TANGLO.PAT", false, false},
        {"AB", "ABC", false, false},
        {"", "", true, true},
        {"ABA", "A", true, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + c.Part);
        EXPECT_EQ(BeginsWith(c.Text, c.Part), c.Begins);
        EXPECT_EQ(EndsWith(c.Text, c.Part), c.Ends);
    }
}

TEST(PrintableText, EveryControlByteBecomesAQuestionMark)
{
    using namespace std::string_literals;
    // The "s" suffix keeps the NUL inside the string; a plain literal would end there.
    const struct
    {
        const char* Name;
        std::string Text;
        std::string Shown;
    } Cases[] = {
        {"plain", "JOHN DOE", "JOHN DOE"},
        {"CSI clear", "\x1b[2J\x1b[HEVE", "?[2J?[HEVE"},
        {"OSC title", "\x1b]0;PWNED\x07", "?]0;PWNED?"},
        {"BS CR FF DEL", "A\bB\rC\fD\x7f", "A?B?C?D?"},
        {"NUL", "A\0B"s, "A?B"},
        {"code page 437 stays", "\x9b\x82\xb0\xff", "\x9b\x82\xb0\xff"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PrintableText(c.Text), c.Shown);
    }
}
