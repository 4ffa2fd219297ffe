/*
 * Checks the translation between code page 437 and Unicode in both directions. Single characters
 * and whole texts are turned into UTF-8, where a text keeps its control characters and escape
 * sequences while a single control character gives its glyph. The way back starts from a code
 * point and yields -1 where the code page has no such character.
 */
#include "platform/CodePage437.h"

#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(Cp437ToUtf8, ShowsTheCodePageCharacters)
{
    const struct
    {
        unsigned char Character;
        const char* Utf8;
    } Cases[] = {
        {'A', "A"}, {0, " "},   {1, "☺"},   {24, "↑"},  {25, "↓"},  {127, "⌂"},
        {130, "é"}, {174, "«"}, {175, "»"}, {176, "░"}, {179, "│"}, {196, "─"},
        {201, "╔"}, {219, "█"}, {223, "▀"}, {225, "ß"}, {250, "·"}, {254, "■"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(static_cast<int>(c.Character));
        EXPECT_EQ(Cp437ToUtf8(c.Character), c.Utf8);
    }
}

TEST(AppendCp437AsUtf8, SendsTheHighCharactersInTheirUtf8Form)
{
    const struct
    {
        const char* Name;
        std::string Text;
        std::string Utf8;
    } Cases[] = {
        {"letters, line ends and control characters stay", "AB\r\n\x0c\x07\b \b\x7f",
         "AB\r\n\x0c\x07\b \b\x7f"},
        {"escape sequences stay", "\x1b[1;37;40m\x1b[2J\x1b[H", "\x1b[1;37;40m\x1b[2J\x1b[H"},
        {"a rule of double lines", "\xcd\xcd\xcd", "═══"},
        {"box corners, blocks, arrows and accents", "\xc9\xbb\xdb\xdf\xb0\x82\xe1\xff",
         "╔╗█▀░éß\u00a0"},
        {"colour mixed in", "\x1b[1;33;44m\xb3 Level 1 \xb3", "\x1b[1;33;44m│ Level 1 │"},
        {"nothing", "", ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The text already in the string must survive, because the function appends to it and does
        // not replace it.
        std::string out = "before:";
        AppendCp437AsUtf8(out, c.Text);
        EXPECT_EQ(out, "before:" + c.Utf8);
    }
}

TEST(Cp437FromUnicode, EveryCharacterFrom127ComesBack)
{
    for (int character = 127; character < 256; ++character) {
        SCOPED_TRACE(character);
        const std::string utf8 = Cp437ToUtf8(static_cast<unsigned char>(character));
        // Decodes the UTF-8 by hand: the first byte of a two-byte form carries 5 bits and that of
        // a three-byte form 4, and each later byte adds 6. For é the bytes C3 A9 give 3 * 64 + 41
        // = 233, which is E9.
        std::uint32_t code = static_cast<unsigned char>(utf8[0]) & (utf8.size() == 2 ? 0x1F : 0x0F);
        for (std::size_t at = 1; at < utf8.size(); ++at) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3F);
        }
        EXPECT_EQ(Cp437FromUnicode(code), character);
    }
}

TEST(Cp437FromUnicode, CharactersThatCodePage437LacksHaveNone)
{
    // The euro sign, a check mark, a Latin-1 letter the code page lacks, and the face that is
    // the glyph of control character 1 (typed, it must not become a control character).
    for (const std::uint32_t code : {0x20ACu, 0x2713u, 0x00C0u, 0x263Au, 0x1F600u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Cp437FromUnicode(code), -1);
    }
}
