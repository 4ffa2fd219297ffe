// The new champion's word: its checks by level, the confirmation and the update of the word.
#include "game/NewWord.h"

#include <string>
#include <vector>

#include "gamedata/GameFixture.h"

namespace {

// Queues a new champion's keys, runs ChooseNewWord for word 5 of a sample board, then checks what
// the caller was sent and what Words[4] holds. The keys must be queued before the call and in the
// order the dialogue reads them: the word, Enter, Y to confirm the spelling, N to decline another
// scramble. A refused or unconfirmed word takes the dialogue back to its start, so the number of
// CONGRATULATIONS! headings equals the number of words entered.
class NewWordTest : public GameFixture
{
  protected:
    // FreshVisit calls SetUp on the fixture, so this override also runs for each case of a table
    // and restores the sample board and the solved word.
    void SetUp() override
    {
        GameFixture::SetUp();
        Run.Game.Board = SampleBoard();
        // SampleBoard names NO ONE as last guesser; a different name here shows whether the field
        // is kept or overwritten.
        Run.Game.Board.Words[4].LastGuesser = "JANE ROE";
        Run.Game.WordSolved = true;
    }
};

TEST_F(NewWordTest, WordsOutsideTheLevelsLengthOrWithBlanksAreRefused)
{
    const char* const Length1 = "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!";
    const char* const Length2 = "WORD MUST BE BETWEEN 8 and 11 CHARACTERS!";
    const char* const Length3 = "WORD MUST BE BETWEEN 12 and 15 CHARACTERS!";
    const char* const Blanks = "SINGLE WORDS ONLY...NO SPACES!";
    // ICE CREAM has nine characters and fits level 2, so the blank alone refuses it. ELEPHANT,
    // with eight, is one too long for level 1 and just long enough for level 2. ABC-123 shows that
    // digits and a hyphen pass.
    const struct
    {
        int level;
        const char* refused;
        const char* message;
        const char* accepted;
    } Cases[] = {
        {1, "MOTH", Length1, "ZEBRA"},
        {1, "ELEPHANT", Length1, "GIRAFFE"},
        {1, "", Length1, "ABC-123"},
        {2, "ICE CREAM", Blanks, "ELEPHANT"},
        {2, "SEVENSS", Length2, "ELEVENCHARS"},
        {2, "TWELVELETTER", Length2, "TRANSPORTER"},
        {3, "ELEVENCHARS", Length3, "TWELVELETTER"},
        {3, "SIXTEENLETTERSXX", Length3, "COMPETITIVENESS"},
        {3, "", Length3, "ABCDEFGHIJKLMNO"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.refused);
        const FreshVisit fresh(*this);
        Run.Game.CurrentLevel = c.level;
        Type(std::string(c.refused) + "\r" + c.accepted + "\rYN");
        ChooseNewWord(Run, 5);
        const std::string sent = Sent();
        EXPECT_EQ(CountOf(sent, CenterText(c.message)), 1);
        EXPECT_EQ(CountOf(sent, "CONGRATULATIONS!"), 2);
        EXPECT_EQ(Run.Game.Board.Words[4].Answer, c.accepted);
    }
}

TEST_F(NewWordTest, DialogueNamesTheChampionTheWordAndTheLevelsLengths)
{
    Run.Game.CurrentLevel = 2;
    // Typed in lower case, the word must come back as ELEPHANT in both the echo and the question.
    Type("elephant\rYN");
    ChooseNewWord(Run, 5);
    const std::string sent = Sent();
    const std::string indent(24, ' ');
    const std::string expected =
        CenterText("CONGRATULATIONS!") + "\r\n" + CenterText("JOHN DOE") + "\r\n\r\n" + indent +
        "As The NEW Champion For Word #5\r\n" + indent + "You Can Now Select The NEW Word\r\n\r\n" +
        CenterText("WARNING!") + "\r\n\r\n" + indent + "Do NOT Scramble Your Word While\r\n" +
        indent + "Entering It. The Computer Will\r\n" + indent +
        "Do It For You. Please Use Words\r\n" + indent + "Listed In The Dictionary.\r\n\r\n" +
        indent + "Enter Your Word. 8-11 Letters!\r\n" + indent + "--> ELEPHANT\r\n\r\n" +
        CenterText("Is ELEPHANT Spelled Correctly? [Y/N] ") + "Y\r\n";
    EXPECT_NE(sent.find(expected), std::string::npos);
    EXPECT_EQ(CountOf(sent, CenterText("Scrambling Word #5")), 1);
    EXPECT_EQ(CountOf(sent, "Scramble Word Again? [Y/N] -> "), 1);
}

TEST_F(NewWordTest, AnyKeyButYAtTheConfirmationStartsAgain)
{
    Run.Game.CurrentLevel = 1;
    // Q rejects ZEBRA just as N rejects HORSE; Y then confirms LLAMA, and the last N belongs to
    // the scramble question.
    Type("ZEBRA\rQHORSE\rNLLAMA\rYN");
    ChooseNewWord(Run, 5);
    EXPECT_EQ(CountOf(Sent(), "CONGRATULATIONS!"), 3);
    EXPECT_EQ(Run.Game.Board.Words[4].Answer, "LLAMA");
}

TEST_F(NewWordTest, ConfirmedWordReplacesTheSolvedOne)
{
    Run.Game.CurrentLevel = 1;
    // The second Y asks for another scramble and N stops there, hence two Scrambling lines. The
    // new word equals the solved one, so the other fields have to show the update.
    Type("WORDE\rYYN");
    ChooseNewWord(Run, 5);
    const WordEntry& word = Run.Game.Board.Words[4];
    EXPECT_EQ(word.Answer, "WORDE");
    EXPECT_EQ(word.PreviousWord, "WORDE");
    EXPECT_EQ(word.Champion, "JOHN DOE");
    EXPECT_EQ(word.LastGuesser, "JANE ROE");
    EXPECT_EQ(word.LastGuessDate, "01-15-1995");
    EXPECT_NE(word.Scrambled, "WORDE");
    // Sorting both sides ignores the order of the letters: the scramble may move them but not
    // lose, add or change one.
    EXPECT_EQ(Sorted(word.Scrambled), Sorted("WORDE"));
    EXPECT_EQ(CountOf(Sent(), "Scrambling Word #5"), 2);
    for (std::size_t k = 0; k < 15; ++k) {
        if (k != 4) {
            EXPECT_EQ(Run.Game.Board.Words[k].Answer, SampleBoard().Words[k].Answer);
        }
    }
}

TEST_F(NewWordTest, ADeleteRubsOutAndAWideNameKeepsToItsLine)
{
    // A caller's terminal that sends DEL for Backspace rubs out; no delete is stored in the word.
    Run.Game.CurrentLevel = 1;
    Run.Visit.CallerName = std::string(300, 'E');
    // DEL removes the second B, leaving ZEB, and RA completes ZEBRA. The hex escape ends at R
    // because R is not a hex digit; a letter from A to F there would be read as part of it.
    Type("ZEBB\x7fRA\rYN");
    ChooseNewWord(Run, 5);
    EXPECT_EQ(Run.Game.Board.Words[4].Answer, "ZEBRA");
    const std::string sent = Sent();
    EXPECT_NE(sent.find(CenterText("Is ZEBRA Spelled Correctly? [Y/N] ")), std::string::npos);
    // The 300-character name is cut to 79 characters on a line of its own; the next check rules
    // out a longer run anywhere in the output.
    EXPECT_NE(sent.find("\r\n" + std::string(79, 'E') + "\r\n"), std::string::npos);
    EXPECT_EQ(sent.find(std::string(80, 'E')), std::string::npos);
}

TEST_F(NewWordTest, NothingHappensUnlessTheWordWasSolved)
{
    Run.Game.WordSolved = false;
    ChooseNewWord(Run, 5);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Run.Game.Board.Words[4].Answer, "WORDE");
}

} // namespace
