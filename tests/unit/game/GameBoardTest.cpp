// The level board: its rows and columns, the commands, and what solving does to the score and
// the word.
#include "game/GameBoard.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gamedata/GameFixture.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/PlayerFile.h"
#include "platform/Failures.h"

namespace {

// Drives the level board through typed keys and checks the text sent, the score and the files left
// behind. Setup puts a known board in memory, so a level file found later was written by the code
// under test. A test queues keys with Type, calls ShowBoard for the whole command loop or
// SolveWord for one attempt, then collects the output with Sent. The keys must be queued before
// the call and must carry it to its end, which is why ShowBoard input finishes with Q or a level
// command. The caller is JOHN DOE, player record 2 with score 10, and today is 01-15-1995.
std::string Pad(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// The lines sent, split at CR LF.
std::vector<std::string> SentLines(const std::string& sent)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = sent.find("\r\n"); end != std::string::npos; end = sent.find("\r\n", start)) {
        lines.push_back(sent.substr(start, end - start));
        start = end + 2;
    }
    // The piece after the last CR LF is kept even when empty, so "a\r\nb" gives two lines and
    // "a\r\n" gives "a" and "". The unfinished prompt line at the end of the output is therefore
    // available to the tests.
    lines.push_back(sent.substr(start));
    return lines;
}

class GameBoardTest : public GameFixture
{
  protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The order fixes the record numbers: JOHN DOE is second, and the tests read his stored
        // score back as Player(2).
        PutPlayers({{"NO TOP SCORE", 0}, {"JOHN DOE", 10}, {"JANE ROE", 4}});
        FindPlayer(Run);
        Run.Game.Board = SampleBoard();
        // Level 2 decides which file a save goes to (_TANGLO.LV2) and what a correct guess is
        // worth, 10 points. Tests that set another level change both.
        Run.Game.CurrentLevel = 2;
        Run.Game.Dates.DoorSysop = "JANE ROE";
        // Takes what setup may have sent and drops it, so that a test's own Sent() starts with the
        // output of the call it makes.
        Sent();
    }

    // Takes the number shown on the board, 1 to 15, so Word(7) is Words[6]. Zero is not allowed: n
    // - 1 would convert to a huge index. The result is a reference, and tests assign through it to
    // change the board in place.
    WordEntry& Word(int n)
    {
        return Run.Game.Board.Words[static_cast<std::size_t>(n - 1)];
    }
};

TEST_F(GameBoardTest, BoardShowsHeaderWordRowsAndScore)
{
    Run.Player.Score = -3;
    Word(7).Champion = "JANE ROE";
    Word(7).PreviousWord = "FORTRESS";
    Word(12).Champion = "A CALLER WITH A VERY LONG NAME";
    Type("Q\r");
    EXPECT_EQ(ShowBoard(Run), 0);
    const std::vector<std::string> lines = SentLines(Sent());
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find(" TANGLO - Level") == std::string::npos) {
        ++first;
    }
    // Also catches a missing title: the search then stops with first equal to lines.size(). It has
    // to be fatal because the checks below index up to first + 21.
    ASSERT_LT(first + 22, lines.size());
    const std::vector<std::string> expected = {
        "    TANGLO - Level 2" + std::string(35, ' ') + "Version v8.20 ",
        "    Tanglo Sysop: JANE ROE" + std::string(15, ' ') + " Solve Words & Become A Champ ",
        "   " + std::string(68, ' '),
        "    Current Words     Current Champs      Previous Words    Last Guess ",
        "   " + std::string(68, '-')};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Compares the end of the line alone, so anything sent ahead of the text on the same line
        // does not matter.
        EXPECT_EQ(lines[first + i].substr(lines[first + i].size() - expected[i].size()),
                  expected[i]);
    }
    // Word n stands at first + 4 + n, after the five heading lines: word 1 at 5, word 7 at 11,
    // word 12 at 16. The number takes 7 columns, then come 16 for the scrambled word, 21 for the
    // champion, 16 for the previous word and 10 for the date.
    EXPECT_EQ(lines[first + 5],
              "    1. " + Pad("ADROW", 16) + Pad("NO ONE", 21) + Pad("NONE", 16) + "01-01-1995");
    EXPECT_EQ(lines[first + 11], "    7. " + Pad("GDROW", 16) + Pad("JANE ROE", 21) +
                                     Pad("FORTRESS", 16) + "01-01-1995");
    EXPECT_EQ(lines[first + 14],
              "   10. " + Pad("JDROW", 16) + Pad("NO ONE", 21) + Pad("NONE", 16) + "01-01-1995");
    // A champion longer than the column is cut to 21 characters, here ending in the blank after
    // VERY, so the columns behind it stay aligned.
    EXPECT_EQ(lines[first + 16], "   12. " + Pad("LDROW", 16) + "A CALLER WITH A VERY " +
                                     Pad("NONE", 16) + "01-01-1995");
    // The minus sign takes the place of the blank that stands before a positive score, as in "Your
    // Score: 20". The row is filled to 71 columns, the width of the dashed rule (3 + 68).
    EXPECT_EQ(lines[first + 20], "    Your Score:-3" + std::string(54, ' '));
    EXPECT_EQ(lines[first + 21], "   Enter # to Solve or Examine, L# for Level, Q=Quit>> Q");
}

TEST_F(GameBoardTest, NamesOfALevelFileWithControlBytesAreShownAsCharacters)
{
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        const FreshVisit fresh(*this);
        // A level file written before, with the name as word 7's champion and last guesser.
        LevelBoard stored = SampleBoard();
        // The names go through a level file and ReadLevelFile instead of straight into Run, so the
        // test covers the path on which such bytes reach the board.
        stored.Words[6].Champion = name.Stored;
        stored.Words[6].LastGuesser = name.Stored;
        // Stored and Shown are both cut at 15 further down, which works because one stored byte is
        // shown as one character.
        stored.Words[6].PreviousWord = name.Stored.substr(0, 15);
        PutLines("_TANGLO.LV2", LevelLines(stored));
        ReadLevelFile(Run, 2);
        Type("Q\r");
        EXPECT_EQ(ShowBoard(Run), 0);
        std::string sent = Sent();
        EXPECT_NE(sent.find("    7. " + Pad("GDROW", 16) + Pad(name.Shown.substr(0, 21), 21) +
                            Pad(name.Shown.substr(0, 15), 16) + "01-01-1995\r\n"),
                  std::string::npos)
            << sent;
        EXPECT_EQ(StrayControlBytes(sent), "");

        // The solving screen names the last guesser on one line of its own.
        Type("\r");
        // The champion is not the caller, so the attempt gets as far as naming the last guesser;
        // the queued Enter is an empty guess that ends it.
        SolveWord(Run, 7);
        sent = Sent();
        EXPECT_NE(sent.find(CenterText("Last Guesser Was:") + "\r\n" +
                            CenterText(name.Shown.substr(0, 79)) + "\r\n"),
                  std::string::npos)
            << sent;
        EXPECT_EQ(StrayControlBytes(sent), "");
    }
}

// The number is read from the leading digits and the typed text is echoed as it was: "07" and "7X"
// both mean word 7 but are shown as #07 and #7X. A value that is not whole, such as 2.5, or is
// outside 1 to 15 selects nothing. A bare number asks for S or E as a single key, and another key
// there returns to the board. "L4" and "QQ" count as neither a level nor a quit.
TEST_F(GameBoardTest, CommandsSelectOnlyWholeWordNumbersOneToFifteen)
{
    const struct
    {
        const char* typed;
        const char* seen; // "" when the board is only drawn again
    } Cases[] = {
        {"S7\r", "Solving Word #7"},
        {"E7\r\r", "Examining Word #7"},
        {"E15\r\r", "Examining Word #15"},
        {"7\rE\r", "   Solve or Examine Word #7 (S/E) -> E\r\n"},
        {"07\rE\r", "   Solve or Examine Word #07 (S/E) -> E\r\n"},
        {"7X\rS", "   Solve or Examine Word #7X (S/E) -> S\r\n"},
        {"7\rX", "   Solve or Examine Word #7 (S/E) -> X\r\n"},
        {"S0\r", ""},
        {"S16\r", ""},
        {"SX\r", ""},
        {"S2.5\r", ""},
        {"2.5\r", ""},
        {"0\r", ""},
        {"16\r", ""},
        {"\r", ""},
        {"L4\r", ""},
        {"QQ\r", ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.typed);
        const FreshVisit fresh(*this);
        // Every word is the caller's own, so a solve ends at once.
        for (WordEntry& word : Run.Game.Board.Words) {
            word.Champion = "JOHN DOE";
        }
        Type(std::string(c.typed) + "Q\r");
        EXPECT_EQ(ShowBoard(Run), 0);
        const std::string sent = Sent();
        // One drawing before the command and one after it. A rejected command that ended the loop,
        // or was followed by an extra redraw, would change this count.
        EXPECT_EQ(CountOf(sent, "Your Score:"), 2);
        if (std::string(c.seen).empty()) {
            EXPECT_EQ(CountOf(sent, "Solving Word #"), 0);
            EXPECT_EQ(CountOf(sent, "Examining Word #"), 0);
            EXPECT_EQ(CountOf(sent, "(S/E)"), 0);
        } else {
            EXPECT_EQ(CountOf(sent, c.seen), 1);
        }
    }
}

TEST_F(GameBoardTest, ExaminingSpacesTheLettersOut)
{
    Type("E7\r\rQ\r");
    ShowBoard(Run);
    const std::string sent = Sent();
    // Each letter is followed by a blank, the last one too, and that trailing blank counts when
    // the text is centred.
    EXPECT_NE(sent.find(CenterText("Examining Word #7") + "\r\n\r\n" + CenterText("G D R O W ") +
                        "\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(sent.find(std::string(26, ' ') + "* Press [ENTER] to Proceed *"), std::string::npos);
    EXPECT_EQ(Run.Player.Score, 10);
    // Examining does not mark the level as changed, so leaving with Q writes no file.
    EXPECT_FALSE(File("_TANGLO.LV2").has_value());
}

// The board being left is saved under its own level, 2, whichever level is asked for, and asking
// for level 2 again saves as well. ShowBoard just returns the number; the board in memory is still
// the old one, which is why it can be compared with the file.
TEST_F(GameBoardTest, LevelCommandsSaveTheChangedLevelAndNameTheNext)
{
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        const FreshVisit fresh(*this);
        Run.Game.LevelChanged = true;
        Type("L" + std::to_string(level) + "\r");
        EXPECT_EQ(ShowBoard(Run), level);
        EXPECT_EQ(Lines("_TANGLO.LV2"), LevelLines(Run.Game.Board));
        EXPECT_FALSE(Run.Game.LevelChanged);
    }
    // The same command with LevelChanged unset: the level is still returned, but nothing is
    // written.
    const FreshVisit fresh(*this);
    Type("L3\r");
    EXPECT_EQ(ShowBoard(Run), 3);
    EXPECT_FALSE(File("_TANGLO.LV2").has_value());
}

// From 10 points a wrong guess costs 3 on level 1 and on level 3, an empty one costs 1, and a
// correct one earns 5 times the level: 15 on level 1, 25 on level 3. A caller is held off by his
// own failure of today, not by yesterday's or by another caller's. The rows with nothing typed end
// before a guess is asked for.
TEST_F(GameBoardTest, GuessesChangeTheScoreAndTheLastGuess)
{
    const struct
    {
        const char* name;
        int level;
        const char* champion;
        const char* lastGuesser;
        const char* lastGuessDate;
        const char* typed;
        std::int32_t score;
        const char* message;
        bool recorded; // the caller now stands as the last guesser of today
    } Cases[] = {
        {"wrong guess", 3, "NO ONE", "NO ONE", "01-01-1995", "WRONG\r", 7,
         "Sorry, Maybe Next Time ! ", true},
        {"empty guess", 1, "NO ONE", "NO ONE", "01-01-1995", "\r", 9, "Sorry, Maybe Next Time ! ",
         true},
        {"failed today already", 1, "NO ONE", "JOHN DOE", "01-15-1995", "", 10,
         "You Must Wait Till Tommorrow!", true},
        {"failed yesterday", 1, "NO ONE", "JOHN DOE", "01-14-1995", "WRONG\r", 7,
         "Sorry, Maybe Next Time ! ", true},
        {"another caller failed today", 1, "NO ONE", "JANE ROE", "01-15-1995", "WRONG\r", 7,
         "Sorry, Maybe Next Time ! ", true},
        {"own word", 1, "JOHN DOE", "NO ONE", "01-01-1995", "", 10, "HEY!, That's Your Word!",
         false},
        {"correct on level 1", 1, "NO ONE", "JANE ROE", "01-15-1995", "WORDG\r\r", 15, "CORRECT!!",
         false},
        {"correct on level 3", 3, "NO ONE", "NO ONE", "01-01-1995", "WORDG\r\r", 25, "CORRECT!!",
         false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        Run.Game.CurrentLevel = c.level;
        Word(7).Champion = c.champion;
        Word(7).LastGuesser = c.lastGuesser;
        Word(7).LastGuessDate = c.lastGuessDate;
        Type(c.typed);
        SolveWord(Run, 7);
        const std::string sent = Sent();
        const bool correct = std::string(c.message) == "CORRECT!!";
        // The letters of "CORRECT!!" follow 34 blanks; every other message is centred.
        EXPECT_NE(sent.find(correct ? std::string(34, ' ') + c.message : CenterText(c.message)),
                  std::string::npos);
        EXPECT_EQ(Run.Player.Score, c.score);
        // SolveWord stores the score itself; it does not wait for the board to be left.
        EXPECT_EQ(Player(2).Score, c.score);
        EXPECT_TRUE(Run.Game.LevelChanged);
        // SolveWord reports success through this flag and does not ask for a new word: the keys of
        // the correct rows end before one could be typed. That step follows in ShowBoard.
        EXPECT_EQ(Run.Game.WordSolved, correct);
        if (c.recorded) {
            EXPECT_EQ(Word(7).LastGuesser, "JOHN DOE");
            EXPECT_EQ(Word(7).LastGuessDate, "01-15-1995");
        } else {
            // A correct guess leaves the last guesser and the date alone; the date moves on when
            // the new word is set.
            EXPECT_EQ(Word(7).LastGuesser, c.lastGuesser);
            EXPECT_EQ(Word(7).LastGuessDate, c.lastGuessDate);
        }
        if (std::string(c.lastGuesser) == "JANE ROE" && !correct) {
            EXPECT_NE(sent.find(CenterText("Last Guesser Was:") + "\r\n" + CenterText("JANE ROE")),
                      std::string::npos);
        }
    }
}

// Each start value is just near enough to the limit. On level 2, Highest - 9 + 10 is one too many,
// and Lowest + 2 - 3 is one too few. The empty guess loses a point overall in the table above, yet
// must fail at Highest - 1, so the sum passes through a higher value on its way. Error 6 has to
// come before the score is changed in memory or in the file.
TEST_F(GameBoardTest, ScoreBeyondItsRangeIsAnOverflowErrorThatKeepsTheScore)
{
    constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
    const struct
    {
        const char* name;
        std::int32_t score;
        const char* typed;
    } Cases[] = {
        {"correct guess at the highest score", Highest - 9, "WORDG\r"},
        {"wrong guess at the lowest score", Lowest + 2, "WRONG\r"},
        {"empty guess at the highest score", Highest - 1, "\r"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        PutPlayers({{"NO TOP SCORE", 0}, {"JOHN DOE", c.score}});
        // Reads the caller again, so that Run.Player and record 2 both start from the case's
        // score.
        FindPlayer(Run);
        Type(c.typed);
        try {
            SolveWord(Run, 7);
            ADD_FAILURE() << "no run-time error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, 6);
        }
        EXPECT_EQ(Run.Player.Score, c.score);
        EXPECT_EQ(Player(2).Score, c.score);
    }
}

TEST_F(GameBoardTest, WrongGuessShowsTodayOnTheRedrawnBoardAndIsSavedOnLeaving)
{
    Run.Game.CurrentLevel = 3;
    Type("S7\rWRONG\rQ\r");
    EXPECT_EQ(ShowBoard(Run), 0);
    const std::vector<std::string> lines = SentLines(Sent());
    int rows = 0;
    for (const std::string& line : lines) {
        // Matches at the start of the line, which counts drawings of the board and not other text
        // that mentions the word.
        if (line.rfind("    7. GDROW", 0) == 0) {
            ++rows;
            // The first drawing comes before the guess and still has the old date; the second must
            // show today's without the level being read again.
            if (rows == 2) {
                EXPECT_EQ(line.substr(line.size() - 10), "01-15-1995");
            }
        }
    }
    EXPECT_EQ(rows, 2);
    const std::vector<std::string> saved = Lines("_TANGLO.LV3");
    // Two leading lines and 15 words of 6 lines each: 2 + 90 = 92. Word n starts at index 6 * n -
    // 4, so word 7 starts at 38 and word 15 ends at 91. Its lines are the word, the scrambled
    // word, the champion, the previous word, the last guesser and the date.
    ASSERT_EQ(saved.size(), 92u);
    EXPECT_EQ(saved[6 * 7 - 4 + 4], "JOHN DOE");
    EXPECT_EQ(saved[6 * 7 - 4 + 5], "01-15-1995");
    EXPECT_EQ(Player(2).Score, 7);
}

TEST_F(GameBoardTest, CorrectGuessSetsTheNewWordAndWritesTheLevelBeforeTheRedraw)
{
    Word(7).LastGuesser = "JANE ROE";
    // Keys in order: choose word 7, guess it, Enter to go on, type the new word, two single keys Y
    // and N, and leave the board.
    Type("S7\rWORDG\r\rFORTRESS\rYNQ\r");
    EXPECT_EQ(ShowBoard(Run), 0);
    const std::string sent = Sent();
    const auto update = sent.find("Updating Level 2 Data...");
    ASSERT_NE(update, std::string::npos);
    // The first drawing shows 10 points, so the text with 20 belongs to the redraw, and the level
    // update has to lie between the two.
    EXPECT_LT(sent.find("Your Score:"), update);
    EXPECT_GT(sent.find("Your Score: 20"), update);
    EXPECT_EQ(Player(2).Score, 20);

    const std::vector<std::string> saved = Lines("_TANGLO.LV2");
    ASSERT_EQ(saved.size(), 92u);
    const std::size_t word7 = 6 * 7 - 4;
    EXPECT_EQ(saved[word7], "FORTRESS");
    // The scrambled form must differ from the word but use exactly its letters, repeated ones
    // included, hence the sorted comparison.
    EXPECT_NE(saved[word7 + 1], "FORTRESS");
    EXPECT_EQ(Sorted(saved[word7 + 1]), Sorted("FORTRESS"));
    EXPECT_EQ(saved[word7 + 2], "JOHN DOE");
    EXPECT_EQ(saved[word7 + 3], "WORDG");
    EXPECT_EQ(saved[word7 + 4], "JANE ROE");
    EXPECT_EQ(saved[word7 + 5], "01-15-1995");
}

} // namespace
