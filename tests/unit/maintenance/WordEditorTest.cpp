// The word editor: the list of a level's words, the choice of a word, the refusals of the
// entry screen and the stored word on disk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/terminal/CallerOutput.h"
#include "maintenance/MaintenanceFixture.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/ScreenModel.h"
#include "platform/fake/FakePlatform.h"

namespace {

using WordEditorTest = MaintenanceFixture;

// Row and column count from 1, substr from 0. A count past the end of the row is cut short there.
std::string RowFrom(int row, int column, std::size_t count)
{
    return ScreenRowText(LocalScreen(), row).substr(static_cast<std::size_t>(column - 1), count);
}

TEST_F(WordEditorTest, ListShowsAnswersAndChampionsUnderTheirHeadings)
{
    LevelBoard board = BoardOfLevel(2);
    // An answer of 11 letters and a champion of 14 characters, on a line with a two-digit number,
    // show that the columns hold their places.
    board.Words[9].Answer = "TRANSPORTER";
    board.Words[9].Champion = "MARY ANN SMITH";
    PutLines("_TANGLO.LV2", LevelLines(board));
    Run.Visit.LocalMode = true;
    // In local mode the keys come from the sysop's keyboard, so they are queued there and Maintain
    // types nothing: 4 opens the editor, 2 picks the level.
    for (const char key : std::string("42")) {
        fake::PressLocalKey(std::string(1, key));
    }
    Maintain("");
    EXPECT_EQ(RowFrom(1, 1, 47), std::string(46, '-') + " ");
    EXPECT_EQ(RowFrom(2, 1, 40), "  #    Current Word       Current Champ ");
    EXPECT_EQ(RowFrom(3, 1, 47), std::string(46, '-') + " ");
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE(n);
        const WordEntry& word = board.Words[static_cast<std::size_t>(n - 1)];
        // Three heading rows come first: word 1 is on row 4, word 15 on row 18, and the closing
        // rule on row 19.
        const int row = n + 3;
        // Numbers are right-aligned, so this part is 7 characters wide for both 9 and 10, and the
        // answer begins in column 8.
        EXPECT_EQ(RowFrom(row, 1, 7), (n < 10 ? "  " : " ") + std::to_string(n) + ".   ");
        EXPECT_EQ(RowFrom(row, 8, 19), Padded(word.Answer, 19));
        EXPECT_EQ(RowFrom(row, 27, word.Champion.size() + 1), word.Champion + " ");
        EXPECT_EQ(ForeAt(row, 3), LocalFore(Run, Colour::Yellow));
        EXPECT_EQ(ForeAt(row, 8), LocalFore(Run, Colour::BrightWhite));
        EXPECT_EQ(ForeAt(row, 27), LocalFore(Run, Colour::BrightCyan));
    }
    EXPECT_EQ(RowFrom(19, 1, 47), std::string(46, '-') + " ");
    EXPECT_EQ(RowFrom(20, 1, 30), "Enter Word# to Edit (Q=Quit): ");
}

TEST_F(WordEditorTest, ChampionsStoredWithControlBytesAreListedAsCharactersOnTheirLines)
{
    LevelBoard board = BoardOfLevel(2);
    std::size_t k = 0;
    // Both loops walk HostileNames in the same order, which pairs each name with its word. The
    // board has room for 15 names.
    for (const HostileName& name : HostileNames) {
        board.Words[k++].Champion = name.Stored;
    }
    PutLines("_TANGLO.LV2", LevelLines(board));
    Maintain("42Q\r");
    const std::string sent = Sent();
    k = 0;
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        const WordEntry& word = board.Words[k++];
        // The champion from column 27 up to column 79.
        EXPECT_NE(
            sent.find(". " + Padded("  " + word.Answer, 21) + name.Shown.substr(0, 53) + "\r\n"),
            std::string::npos)
            << sent;
    }
    EXPECT_EQ(StrayControlBytes(sent), "");
}

TEST_F(WordEditorTest, StoredWordIsOnDiskWithTheSysopAsChampion)
{
    // The lengths are the limits of each level: 5 and 7 for level 1, 8 and 11 for level 2, 12 and
    // 15 for level 3.
    const struct
    {
        int Level;
        int Number;
        const char* Typed;
        const char* Stored;
    } Cases[] = {
        {2, 1, "examples", "EXAMPLES"},       {3, 15, "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {1, 7, "REDOUND", "REDOUND"},         {1, 8, "ABCDE", "ABCDE"},
        {2, 9, "ABCDEFGHIJK", "ABCDEFGHIJK"}, {3, 2, "ABCDEFGHIJKL", "ABCDEFGHIJKL"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Stored);
        const FreshVisit fresh(*this);
        const std::string levelFile = "_TANGLO.LV" + std::to_string(c.Level);
        const std::vector<std::string> before = Lines(levelFile);
        // Y confirms the spelling. The last two Qs leave the level menu and the maintenance menu.
        const std::string script =
            "4" + std::to_string(c.Level) + std::to_string(c.Number) + "\r" + c.Typed + "\rYNQQ";
        ASSERT_TRUE(Maintain(script).has_value());
        const std::vector<std::string> after = Lines(levelFile);
        ASSERT_EQ(after.size(), 92u);
        // Index of the word's first line behind the two leading lines: 2 for word 1, 86 for word
        // 15.
        const auto first = static_cast<std::size_t>(6 * c.Number - 4);
        EXPECT_EQ(after[first], c.Stored);
        EXPECT_EQ(Sorted(after[first + 1]), Sorted(c.Stored));
        EXPECT_NE(after[first + 1], c.Stored);
        EXPECT_EQ(after[first + 2], "JOHN DOE");
        // The previous word and its guesser stay as they were; the replaced answer doesn't move
        // into their place.
        EXPECT_EQ(after[first + 3], "OLDWORD");
        EXPECT_EQ(after[first + 4], "ANN");
        EXPECT_EQ(after[first + 5], "01-15-1995");
        // Storing one word must leave the leading lines and the other 14 words alone.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < first || i > first + 5) {
                EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
            }
        }
    }
}

TEST_F(WordEditorTest, WordsOfTheWrongShapeAreRefusedForTwoSeconds)
{
    // Lengths just outside each level's limits, and an empty word. ICE CREAM has 9 characters: too
    // long for level 1, where the message is still the one about spaces, and a fitting length for
    // level 2, where the space alone refuses it.
    const struct
    {
        int Level;
        const char* Typed;
        const char* Message;
    } Cases[] = {
        {2, "EXAMPLE", "WORD MUST BE BETWEEN 8 and 11 CHARACTERS!"},
        {2, "ABCDEFGHIJKL", "WORD MUST BE BETWEEN 8 and 11 CHARACTERS!"},
        {3, "ABCDEFGHIJKLMNOP", "WORD MUST BE BETWEEN 12 and 15 CHARACTERS!"},
        {3, "ABCDEFGHIJK", "WORD MUST BE BETWEEN 12 and 15 CHARACTERS!"},
        {1, "ABCD", "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"},
        {1, "ABCDEFGH", "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"},
        {1, "", "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"},
        {1, "ICE CREAM", "SINGLE WORDS ONLY...NO SPACES!"},
        {2, "ICE CREAM", "SINGLE WORDS ONLY...NO SPACES!"},
        {1, "ICE CREAM SUNDAE", "SINGLE WORDS ONLY...NO SPACES!"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.Level) + " " + c.Typed);
        const FreshVisit fresh(*this);
        const auto before = DataFiles();
        // SecondsSlept is a running total, so only the difference belongs to this script.
        const double slept = fake::SecondsSlept();
        // After the refusal the entry screen is open again: Q and Enter leave it, then one Q for
        // each menu.
        const std::string script =
            "4" + std::to_string(c.Level) + "3\r" + std::string(c.Typed) + "\rQ\rQQ";
        ASSERT_TRUE(Maintain(script).has_value());
        const std::string sent = Sent();
        EXPECT_EQ(CountOf(sent, c.Message), 1);
        EXPECT_EQ(CountOf(sent, " EDIT: WORDC" + std::to_string(c.Level)), 2)
            << "the entry screen comes again";
        EXPECT_EQ(CountOf(sent, "Spelled Correctly"), 0);
        EXPECT_DOUBLE_EQ(fake::SecondsSlept() - slept, 2);
        EXPECT_EQ(DataFiles(), before);
    }
}

TEST_F(WordEditorTest, OnlyTheWholeNumbersOneToFifteenOpenAWord)
{
    // Text behind a number and a blank before it are ignored, so "7X" opens word 7. A fraction
    // opens nothing, and "100" is not cut down to 10.
    const struct
    {
        const char* Typed;
        int Opens; // 0: back to the level menu without a message
    } Cases[] = {{"1", 1}, {"15", 15}, {"7X", 7}, {" 4", 4}, {"0", 0},   {"16", 0},
                 {"", 0},  {"1.5", 0}, {"-3", 0}, {"X", 0},  {"100", 0}, {"Q", 0}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Typed);
        const FreshVisit fresh(*this);
        // Only an opened word has an entry screen to leave, so the extra Q and Enter are sent just
        // then.
        const std::string script =
            "41" + std::string(c.Typed) + "\r" + (c.Opens != 0 ? "Q\r" : "") + "QQ";
        ASSERT_TRUE(Maintain(script).has_value());
        const std::string sent = Sent();
        // Once on entering the level menu and once on coming back to it, whether or not a word was
        // opened.
        EXPECT_EQ(CountOf(sent, " VIEW/EDIT WORDS "), 2);
        if (c.Opens == 0) {
            EXPECT_EQ(CountOf(sent, " EDIT: "), 0);
        } else {
            // The sample answers carry the letter of their position and then the level: word 4 of
            // level 1 is WORDD1.
            const std::string answer = "WORD" + std::string(1, 'A' + c.Opens - 1) + "1";
            EXPECT_EQ(CountOf(sent, " EDIT: " + answer), 1);
            EXPECT_EQ(CountOf(sent, "Enter Your Word. 5-7 Letters! (Q=Quit)"), 1);
        }
    }
}

TEST_F(WordEditorTest, WordNotSpelledCorrectlyGoesBackToTheEntryScreen)
{
    const auto before = DataFiles();
    // Level 2, word 5; N rejects the spelling, Q and Enter leave the entry screen that comes
    // again, and the last two Qs leave the menus.
    ASSERT_TRUE(Maintain("425\rEXAMPLES\rNQ\rQQ").has_value());
    const std::string sent = Sent();
    EXPECT_EQ(CountOf(sent, "Is EXAMPLES Spelled Correctly? [Y/N] "), 1);
    EXPECT_EQ(CountOf(sent, " EDIT: WORDE2"), 2);
    EXPECT_EQ(CountOf(sent, "Enter Your Word. 8-11 Letters! (Q=Quit)"), 2);
    EXPECT_EQ(DataFiles(), before);
}

TEST_F(WordEditorTest, LevelMenuIgnoresOtherKeysAndQuitsOnQ)
{
    ASSERT_TRUE(Maintain("4X9QQ").has_value());
    const std::string sent = Sent();
    // Drawn for the 4 and again after X and after 9. Neither key opens a list, so no champion
    // heading is sent.
    EXPECT_EQ(CountOf(sent, " VIEW/EDIT WORDS "), 3);
    EXPECT_EQ(CountOf(sent, "Level 3 Words"), 3);
    EXPECT_EQ(CountOf(sent, "Current Champ"), 0);
    EXPECT_EQ(CountOf(sent, " SYSTEM MAINTENANCE "), 2);
}

} // namespace
