// The node configuration record: file names, the 392 bytes field by field, loading and saving.
#include "platform/crossing/NodeConfig.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/crossing/SampleNode.h"
#include "platform/fake/FakePlatform.h"

namespace {

// The text followed by blanks up to the width.
std::string Padded(std::string text, std::size_t width)
{
    // Text longer than the width is cut here without notice, so the total length of a record built
    // from these pieces stays right even when one piece is too long.
    text.resize(width, ' ');
    return text;
}

// Differs from the sample node where the encoding is easiest to get wrong: a last name of one byte
// above 127, a locked rate shorter than its field, and a type code that fills the low byte only
// (113 is 0x71).
NodeConfig RenegadeNode()
{
    NodeConfig config = SampleNode();
    config.SysopLastName = "\xB0";
    config.GameDirPath = "C:\\DOORS\\TANGLO";
    config.LockedBaud = "19200";
    config.BbsTypeCode = 113;
    return config;
}

class NodeConfigTest : public ::testing::Test
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;

    void SetUp() override
    {}
};

TEST_F(NodeConfigTest, FileNameHasTwoDigits)
{
    // 1 and 7 need the leading zero, 10 is the first number that does not, and 99 is the last that
    // fits two digits.
    const struct
    {
        int Node;
        const char* Name;
    } Cases[] = {{1, "_TANGLO.C01"},
                 {7, "_TANGLO.C07"},
                 {10, "_TANGLO.C10"},
                 {42, "_TANGLO.C42"},
                 {99, "_TANGLO.C99"}};
    for (const auto& c : Cases) {
        EXPECT_EQ(NodeConfigFileName(c.Node), c.Name) << c.Node;
    }
}

TEST_F(NodeConfigTest, RecordHoldsEveryFieldInItsPlace)
{
    // The two bulletin texts are 19 characters, so 56 blanks bring each to 75. The type code is
    // built with an explicit length of 2, because its zero byte would otherwise end the literal.
    const std::string expected =
        Padded("MY BBS", 30) + Padded("SAM", 20) + "\xB0" + std::string(19, ' ') +
        Padded("C:\\BBS\\DOOR.SYS", 75) + Padded("C:\\DOORS\\TANGLO", 75) + Padded("19200", 10) +
        "Option Not Selected" + std::string(56, ' ') + "Option Not Selected" +
        std::string(56, ' ') + std::string("\x71\x00", 2) + Padded("14400", 10);
    // Checks the expected text itself before it is compared: 30 + 20 + 20 + 75 + 75 + 10 + 75 + 75
    // + 2 + 10 = 392.
    ASSERT_EQ(expected.size(), 392u);
    EXPECT_EQ(EncodeNodeConfig(RenegadeNode()), expected);
}

TEST_F(NodeConfigTest, TypeCodeIsLowByteFirst)
{
    // 300 is 0x012C and is stored as 2C 01. It is the one case with a high byte other than zero,
    // so only it shows that the upper half is kept.
    const struct
    {
        std::int16_t Code;
        std::string Bytes;
    } Cases[] = {{13, std::string("\x0D\x00", 2)},
                 {113, std::string("\x71\x00", 2)},
                 {116, std::string("\x74\x00", 2)},
                 {300, std::string("\x2C\x01", 2)}};
    for (const auto& c : Cases) {
        NodeConfig config;
        config.BbsTypeCode = c.Code;
        const std::string record = EncodeNodeConfig(config);
        // The eight text fields before the code take 30 + 20 + 20 + 75 + 75 + 10 + 75 + 75 = 380
        // bytes.
        EXPECT_EQ(record.substr(380, 2), c.Bytes) << c.Code;
        EXPECT_EQ(DecodeNodeConfig(record).BbsTypeCode, c.Code);
    }
}

TEST_F(NodeConfigTest, LongTextIsCutAtItsWidth)
{
    NodeConfig config;
    config.BbsName = std::string(35, 'B');
    config.LockedBaud = "123456789012";
    const std::string record = EncodeNodeConfig(config);
    EXPECT_EQ(record.size(), 392u);
    // Byte 30 is the first of the sysop's first name, which is empty here. A blank there shows
    // that the five surplus letters did not spill into the next field.
    EXPECT_EQ(record.substr(0, 31), std::string(30, 'B') + " ");
    EXPECT_EQ(DecodeNodeConfig(record).LockedBaud, "1234567890");
}

TEST_F(NodeConfigTest, DecodingRemovesTrailingBlanks)
{
    const NodeConfig config = DecodeNodeConfig(EncodeNodeConfig(RenegadeNode()));
    EXPECT_EQ(config.BbsName, "MY BBS");
    EXPECT_EQ(config.SysopFirstName, "SAM");
    EXPECT_EQ(config.SysopLastName, "\xB0");
    EXPECT_EQ(config.DropFilePath, "C:\\BBS\\DOOR.SYS");
    EXPECT_EQ(config.GameDirPath, "C:\\DOORS\\TANGLO");
    EXPECT_EQ(config.LockedBaud, "19200");
    EXPECT_EQ(config.AsciiBulletinPath, "Option Not Selected");
    EXPECT_EQ(config.ColorBulletinPath, "Option Not Selected");
    EXPECT_EQ(config.BbsTypeCode, 113);
    EXPECT_EQ(config.MaxBaud, "14400");
}

TEST_F(NodeConfigTest, ShortRecordReadsAsEmptyFields)
{
    // 40 bytes cover the whole board name and half of the first name. The fields after that lie
    // past the end and must come back empty, or zero for the type code.
    const NodeConfig config = DecodeNodeConfig(Padded("OLD BBS", 40));
    EXPECT_EQ(config.BbsName, "OLD BBS");
    EXPECT_EQ(config.SysopFirstName, "");
    EXPECT_EQ(config.DropFilePath, "");
    EXPECT_EQ(config.BbsTypeCode, 0);
    EXPECT_EQ(config.MaxBaud, "");
}

TEST_F(NodeConfigTest, SavedFileIsExactly392BytesOverALongerOldFile)
{
    // The old file is 108 bytes longer than a record, so a save that only wrote over its start
    // would leave a tail of X.
    fake::PutFile("_TANGLO.C07", std::string(500, 'X'));
    SaveNodeConfig(7, RenegadeNode());
    // The full path pins the save to C:\GAME, although the record's own GameDirPath names another
    // directory.
    const auto saved = fake::GetFile("C:\\GAME\\_TANGLO.C07");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, EncodeNodeConfig(RenegadeNode()));

    NodeConfig loaded;
    ASSERT_TRUE(LoadNodeConfig(7, loaded));
    EXPECT_EQ(loaded.BbsName, "MY BBS");
    EXPECT_EQ(loaded.BbsTypeCode, 113);
}

TEST_F(NodeConfigTest, FileUnderTwoBytesIsDeletedAndNotFound)
{
    const struct
    {
        const char* Name;
        // No value means that no file is put at all, while an empty string puts a file of zero
        // bytes.
        std::optional<std::string> Bytes;
    } Cases[] = {{"missing", std::nullopt}, {"empty", ""}, {"one byte", "Z"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own platform, so a file left by one case cannot affect the next.
        const fake::FreshPlatform platform;
        if (c.Bytes) {
            fake::PutFile("_TANGLO.C03", *c.Bytes);
        }
        NodeConfig config;
        EXPECT_FALSE(LoadNodeConfig(3, config));
        // For the empty and one-byte files this shows that the failed load itself removed them.
        EXPECT_FALSE(fake::GetFile("_TANGLO.C03").has_value());
    }
}

TEST_F(NodeConfigTest, SizeTestSortsFiles)
{
    // The lengths sit on both sides of each limit, 1 and 2, then 391 and 392. 500 shows that a
    // file longer than a record still counts as valid.
    const struct
    {
        long Length;
        NodeConfigSize Size;
    } Cases[] = {{0, NodeConfigSize::NotInstalled}, {1, NodeConfigSize::NotInstalled},
                 {2, NodeConfigSize::OlderVersion}, {391, NodeConfigSize::OlderVersion},
                 {392, NodeConfigSize::Valid},      {500, NodeConfigSize::Valid}};
    for (const auto& c : Cases) {
        EXPECT_EQ(CheckNodeConfigSize(c.Length), c.Size) << c.Length;
    }
}

} // namespace
