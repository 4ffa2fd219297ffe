// The level files: validity, reading back what was written, and the save on leaving a level.
#include "gamedata/LevelFiles.h"

#include <string>
#include <vector>

#include "gamedata/GameFixture.h"
#include "platform/Failures.h"

namespace {

using LevelFilesTest = GameFixture;

// Puts level files into the fake game directory, or has the game write them, and checks when they
// count as valid, what a read restores and when a save takes place. A file has a header line, a
// separator line and six lines for each of the fifteen words, 92 in all. The LevelChanged flag
// links the parts: a save happens only while it is set, and writing the file clears it.
TEST_F(LevelFilesTest, ValidityIsTheHeaderCodePlusTheFurtherLines)
{
    const std::vector<std::string> sound = LevelLines(SampleBoard());
    std::vector<std::string> shorter(sound.begin(), sound.end() - 1);
    std::vector<std::string> longer = sound;
    longer.push_back("EXTRA");
    std::vector<std::string> emptyFirst = sound;
    emptyFirst[0] = "";
    std::vector<std::string> otherHeader(sound.begin(), sound.end() - 1);
    otherHeader[0] = "\x08";
    std::vector<std::string> longHeader = sound;
    longHeader[0] = "\x07HEADER";
    // The code of the header's first character plus the number of lines after it has to come to
    // 98. The sound file gives 7 + 91 and the one with code 8 gives 8 + 90, while 7 + 90 and 7 +
    // 92 miss it. Text after the first character does not count, and an empty header adds nothing.
    const struct
    {
        const char* name;
        std::vector<std::string> lines;
        bool valid;
    } Cases[] = {{"92 lines", sound, true},
                 {"91 lines", shorter, false},
                 {"93 lines", longer, false},
                 {"empty first line", emptyFirst, false},
                 {"code 8 and 91 lines", otherHeader, true},
                 {"first line longer", longHeader, true},
                 {"empty file", {}, false}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        PutLines("_TANGLO.LV2", c.lines);
        EXPECT_EQ(CheckLevelFile(Run, 2), c.valid);
    }
}

TEST_F(LevelFilesTest, MissingLevelFileIsAFileError)
{
    try {
        CheckLevelFile(Run, 1);
        // FAIL leaves the test when the call returns normally, so a missing exception cannot pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
    }
}

TEST_F(LevelFilesTest, WrittenBoardReadsBackWordForWord)
{
    LevelBoard board = SampleBoard();
    // Text behind the code character must survive both the write and the read, as the header is
    // kept whole and not rebuilt.
    board.HeaderLine = "\x07KEPT";
    board.Words[0].Champion = "JANE ROE";
    board.Words[14].LastGuesser = "JOHN DOE";
    Run.Game.Board = board;
    Run.Game.LevelChanged = true;
    WriteLevelFile(Run, 3);

    EXPECT_FALSE(Run.Game.LevelChanged);
    EXPECT_EQ(Sent(), "\r\n");
    EXPECT_EQ(fake::LifeOfLastWrite(Path("_TANGLO.LV3")), FileLife::GameData);
    const std::vector<std::string> lines = Lines("_TANGLO.LV3");
    ASSERT_EQ(lines.size(), 92u);
    EXPECT_EQ(lines[0], "\x07KEPT");
    EXPECT_EQ(lines[1], "\xFF");
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 2, lines.begin() + 8),
        (std::vector<std::string>{"WORDA", "ADROW", "JANE ROE", "NONE", "NO ONE", "01-01-1995"}));
    EXPECT_TRUE(CheckLevelFile(Run, 3));

    // The board is emptied first, so that whatever the comparison finds can only have come from
    // the file.
    Run.Game.Board = LevelBoard{};
    ReadLevelFile(Run, 3);
    EXPECT_EQ(Run.Game.Board.HeaderLine, "\x07KEPT");
    for (std::size_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        const WordEntry& read = Run.Game.Board.Words[k];
        const WordEntry& written = board.Words[k];
        EXPECT_EQ(read.Answer, written.Answer);
        EXPECT_EQ(read.Scrambled, written.Scrambled);
        EXPECT_EQ(read.Champion, written.Champion);
        EXPECT_EQ(read.PreviousWord, written.PreviousWord);
        EXPECT_EQ(read.LastGuesser, written.LastGuesser);
        EXPECT_EQ(read.LastGuessDate, written.LastGuessDate);
    }
}

TEST_F(LevelFilesTest, SaveOnlyWhenTheLevelChanged)
{
    Run.Game.Board = SampleBoard();
    Run.Game.CurrentLevel = 2;
    // The flag is still clear here: the save must neither create the file nor send anything, even
    // though a board is loaded.
    SaveLevelIfChanged(Run);
    EXPECT_FALSE(File("_TANGLO.LV2").has_value());
    EXPECT_EQ(Sent(), "");

    Run.Game.LevelChanged = true;
    SaveLevelIfChanged(Run);
    // The level number in the file name comes from CurrentLevel, which is 2 here.
    EXPECT_EQ(Lines("_TANGLO.LV2"), LevelLines(SampleBoard()));
    std::string expected = "\x0c";
    for (int i = 0; i < 11; ++i) {
        expected += "\r\n";
    }
    expected += std::string(28, ' ') + "Updating Level 2 Data...\r\n";
    EXPECT_EQ(Sent(), expected);
    EXPECT_FALSE(Run.Game.LevelChanged);
}

} // namespace
