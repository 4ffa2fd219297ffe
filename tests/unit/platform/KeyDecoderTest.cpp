#include "platform/KeyDecoder.h"

#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

std::string Scan(unsigned char code)
{
    return "\0"s + static_cast<char>(code);
}

} // namespace

TEST(DecodeKey, TerminalSequencesBecomeScanCodes)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::string Key;
    } Cases[] = {
        {"F7", "\x1b[18~", Scan(65)},       {"F8", "\x1b[19~", Scan(66)},
        {"F10", "\x1b[21~", Scan(68)},      {"Page Up", "\x1b[5~", Scan(73)},
        {"Page Down", "\x1b[6~", Scan(81)}, {"up CSI", "\x1b[A", Scan(72)},
        {"up SS3", "\x1bOA", Scan(72)},     {"down CSI", "\x1b[B", Scan(80)},
        {"down SS3", "\x1bOB", Scan(80)},   {"Home CSI", "\x1b[H", Scan(71)},
        {"Home SS3", "\x1bOH", Scan(71)},   {"Home 1~", "\x1b[1~", Scan(71)},
        {"Home 7~", "\x1b[7~", Scan(71)},   {"End CSI", "\x1b[F", Scan(79)},
        {"End SS3", "\x1bOF", Scan(79)},    {"End 4~", "\x1b[4~", Scan(79)},
        {"End 8~", "\x1b[8~", Scan(79)},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const DecodedKey key = DecodeKey(c.Bytes + "x", false);
        EXPECT_EQ(key.Used, c.Bytes.size());
        EXPECT_EQ(key.Key, c.Key);
    }
}

TEST(DecodeKey, PlainKeysAreOneCharacter)
{
    EXPECT_EQ(DecodeKey("ab", false).Key, "a");
    EXPECT_EQ(DecodeKey("ab", false).Used, 1u);
    EXPECT_EQ(DecodeKey("\r", false).Key, "\r");
    EXPECT_EQ(DecodeKey("\x7f", false).Key, "\b");
    EXPECT_EQ(DecodeKey("\x82", false).Key, "\x82");
}

TEST(DecodeKey, UnfinishedSequencesWaitForMoreBytes)
{
    for (const std::string_view bytes : {"\x1b", "\x1b[", "\x1b[1", "\x1b[18", "\x1bO"}) {
        SCOPED_TRACE(bytes.substr(1));
        EXPECT_EQ(DecodeKey(bytes, false).Used, 0u);
    }
}

TEST(DecodeKey, LoneEscapeCountsOnlyAfterTheTimeout)
{
    const DecodedKey key = DecodeKey("\x1b", true);
    EXPECT_EQ(key.Used, 1u);
    EXPECT_EQ(key.Key, "\x1b");
    EXPECT_EQ(DecodeKey("\x1bx", false).Key, "\x1b");
    EXPECT_EQ(DecodeKey("\x1bx", false).Used, 1u);
}

TEST(DecodeKey, UnknownSequencesAreConsumedWithoutAKey)
{
    for (const std::string_view bytes : {"\x1b[C", "\x1b[2~", "\x1b[15~", "\x1bOP", "\x1b[1;5D"}) {
        SCOPED_TRACE(bytes.substr(1));
        const DecodedKey key = DecodeKey(std::string(bytes) + "z", false);
        EXPECT_EQ(key.Used, bytes.size());
        EXPECT_EQ(key.Key, "");
    }
    const DecodedKey unfinished = DecodeKey("\x1b[1", true);
    EXPECT_EQ(unfinished.Used, 3u);
    EXPECT_EQ(unfinished.Key, "");
}
