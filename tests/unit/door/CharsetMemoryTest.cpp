// The memory of the callers' terminals in _TANGLO.CHR: its records, its bounds, when it is
// written and what the resets leave of it.
#include "door/terminal/CharsetMemory.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/DoorFixture.h"
#include "platform/fake/FakePlatform.h"

namespace {

const std::string GameDir = "C:\\GAME\\";

class CharsetMemoryTest : public ::testing::Test
{
  protected:
    fake::FreshPlatform Platform;

    // Every change of a file from now on.
    std::shared_ptr<int> CountFileChanges()
    {
        auto changes = std::make_shared<int>(0);
        fake::BeforeEachFileChange([changes](const std::string&) { ++*changes; });
        return changes;
    }
};

// The memory of callers named CALLER 1 to CALLER count, each with a code page 437 terminal.
std::string CallersRecords(int count)
{
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += "CP437 CALLER " + std::to_string(n) + "\r\n";
    }
    return bytes;
}

TEST_F(CharsetMemoryTest, RecordsThatAreNotTheDoorsAreIgnored)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, TerminalAnswer>> callers;
    } Cases[] = {
        {"each answer",
         "UTF8 JOHN DOE\r\nCP437 MARY ROE\r\nNONE SAM\r\n",
         {{"JOHN DOE", TerminalAnswer::Utf8},
          {"MARY ROE", TerminalAnswer::Cp437},
          {"SAM", TerminalAnswer::None}}},
        {"LF alone, no last line end",
         "UTF8 JOHN DOE\nNONE SAM",
         {{"JOHN DOE", TerminalAnswer::Utf8}, {"SAM", TerminalAnswer::None}}},
        {"unknown or lower-case word",
         "UTF-8 JOHN\r\nutf8 JOHN\r\nYES JOHN\r\nCP437 SAM\r\n",
         {{"SAM", TerminalAnswer::Cp437}}},
        {"no name", "UTF8\r\nUTF8 \r\n\r\nCP437 SAM\r\n", {{"SAM", TerminalAnswer::Cp437}}},
        {"control byte in the name",
         "UTF8 JO\x01HN\r\nUTF8 JO\x7fHN\r\nCP437 SAM\r\n",
         {{"SAM", TerminalAnswer::Cp437}}},
        {"name too long",
         "UTF8 " + std::string(65, 'N') + "\r\nUTF8 " + std::string(64, 'N'),
         {{std::string(64, 'N'), TerminalAnswer::Utf8}}},
        {"the later record of a caller counts",
         "UTF8 SAM\r\nNONE JOHN\r\nCP437 SAM\r\n",
         {{"JOHN", TerminalAnswer::None}, {"SAM", TerminalAnswer::Cp437}}},
        {"binary junk", std::string("\0\xff\xfe UTF8\r\x1b[2J", 13), {}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, TerminalAnswer>> decoded;
        for (const RememberedTerminal& caller : DecodeTerminalMemory(c.bytes)) {
            decoded.emplace_back(caller.CallerName, caller.Answer);
        }
        EXPECT_EQ(decoded, c.callers);
    }
}

TEST_F(CharsetMemoryTest, RememberedAnswerIsRecalledAndAnotherReplacesIt)
{
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN DOE"), std::nullopt);
    RememberTerminalAnswer(GameDir, "JOHN DOE", TerminalAnswer::Cp437);
    RememberTerminalAnswer(GameDir, "MARY ROE", TerminalAnswer::None);
    EXPECT_EQ(TerminalMemory(), "CP437 JOHN DOE\r\nNONE MARY ROE\r\n");
    EXPECT_EQ(fake::LifeOfLastWrite(TerminalMemoryPath), FileLife::OneVisit);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN DOE"), TerminalAnswer::Cp437);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "MARY ROE"), TerminalAnswer::None);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN"), std::nullopt);
    // The caller came back with another terminal: the new answer goes last.
    RememberTerminalAnswer(GameDir, "JOHN DOE", TerminalAnswer::Utf8);
    EXPECT_EQ(TerminalMemory(), "NONE MARY ROE\r\nUTF8 JOHN DOE\r\n");
}

TEST_F(CharsetMemoryTest, NothingIsWrittenThatDidNotChange)
{
    fake::PutFile(TerminalMemoryPath, "CP437 JOHN DOE\r\nJUNK\r\n");
    const auto changes = CountFileChanges();
    RememberTerminalAnswer(GameDir, "JOHN DOE", TerminalAnswer::Cp437);
    // Nobody else to forget, and no memory at all.
    ForgetOtherCallersTerminals(GameDir, "JOHN DOE");
    ForgetOtherCallersTerminals("C:\\OTHER\\", "JOHN DOE");
    // A name that cannot be remembered is not.
    RememberTerminalAnswer(GameDir, "", TerminalAnswer::Utf8);
    RememberTerminalAnswer(GameDir, std::string(65, 'N'), TerminalAnswer::Utf8);
    RememberTerminalAnswer(GameDir, "BAD\rNAME", TerminalAnswer::Utf8);
    EXPECT_EQ(*changes, 0);
    EXPECT_EQ(TerminalMemory(), "CP437 JOHN DOE\r\nJUNK\r\n");
}

TEST_F(CharsetMemoryTest, MemoryHoldsAsManyCallersAsThePlayerFile)
{
    fake::PutFile(TerminalMemoryPath, CallersRecords(299));
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "CALLER 1"), TerminalAnswer::Cp437);
    // The 300th caller takes the place of the one remembered longest ago.
    RememberTerminalAnswer(GameDir, "JOHN DOE", TerminalAnswer::Utf8);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "CALLER 1"), std::nullopt);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "CALLER 2"), TerminalAnswer::Cp437);
    EXPECT_EQ(DecodeTerminalMemory(TerminalMemory()).size(), MostRememberedTerminals);
    EXPECT_EQ(TerminalMemory().substr(TerminalMemory().size() - 15), "UTF8 JOHN DOE\r\n");
    // A file of more records than that (not the door's) counts its last 299.
    fake::PutFile(TerminalMemoryPath, CallersRecords(400));
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "CALLER 101"), std::nullopt);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "CALLER 102"), TerminalAnswer::Cp437);
}

TEST_F(CharsetMemoryTest, OnlyTheStartOfAnOverlongFileIsRead)
{
    // 32 kB of blanks, and a record cut at the bound: neither that one nor any after counts.
    std::string bytes = "UTF8 JOHN DOE\r\n" + std::string(32768 - 15 - 6, ' ') + "\r\n";
    bytes += "UTF8 MARY ROE\r\nUTF8 SAM\r\n";
    fake::PutFile(TerminalMemoryPath, bytes);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN DOE"), TerminalAnswer::Utf8);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "MARY ROE"), std::nullopt);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "MARY"), std::nullopt);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "SAM"), std::nullopt);
    // Written again, it holds the callers read and the new one.
    RememberTerminalAnswer(GameDir, "SAM", TerminalAnswer::Cp437);
    EXPECT_EQ(TerminalMemory(), "UTF8 JOHN DOE\r\nCP437 SAM\r\n");
}

TEST_F(CharsetMemoryTest, NameThatIsNoPlainFileRemembersNobody)
{
    fake::PutNotPlainFile(TerminalMemoryPath);
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN DOE"), std::nullopt);
}

TEST_F(CharsetMemoryTest, ResetsForgetEveryCallerButTheOneOfTheVisit)
{
    fake::PutFile(TerminalMemoryPath, "CP437 MARY ROE\r\nUTF8 JOHN DOE\r\nNONE SAM\r\n");
    ForgetOtherCallersTerminals(GameDir, "JOHN DOE");
    EXPECT_EQ(TerminalMemory(), "UTF8 JOHN DOE\r\n");
    ForgetOtherCallersTerminals(GameDir, "SYSOP");
    EXPECT_EQ(TerminalMemory(), "");
    EXPECT_EQ(RecallTerminalAnswer(GameDir, "JOHN DOE"), std::nullopt);
}

} // namespace
