// Word scrambling: always the same letters, never the word itself, and the offer to scramble
// again.
#include "gamedata/Scrambler.h"

#include <set>
#include <string>

#include "gamedata/GameFixture.h"

namespace {

using ScramblerTest = GameFixture;

// The lower bound is included and the upper one is not. The fixed seed makes the 10000 draws
// repeat from run to run, and the last two checks show that they spread to both ends of the
// interval.
TEST(RandomSourceTest, DrawsLieInTheUnitInterval)
{
    RandomSource random;
    SeedRandom(random, 43200.25);
    double lowest = 1;
    double highest = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = NextRandom(random);
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
    }
    EXPECT_LT(lowest, 0.01);
    EXPECT_GT(highest, 0.99);
}

TEST_F(ScramblerTest, ScrambledFormIsAnotherArrangementOfTheSameLetters)
{
    for (const std::string word : {"AB", "REDOUND", "ABC-123", "COMPETITIVENESS", "AAB"}) {
        SCOPED_TRACE(word);
        // The set collects the different results of 200 seeds, which shows whether every permitted
        // arrangement can come up and not just that one result is valid.
        std::set<std::string> seen;
        for (int seed = 0; seed < 200; ++seed) {
            SeedRandom(Run.Game.Random, 1000.0 + seed * 0.37);
            Run.Game.Board.Words[4].Answer = word;
            // ScrambleWord counts words from 1, so word 5 is Words[4].
            ScrambleWord(Run, 5);
            const std::string scrambled = Run.Game.Board.Words[4].Scrambled;
            ASSERT_NE(scrambled, word);
            ASSERT_EQ(Sorted(scrambled), Sorted(word));
            seen.insert(scrambled);
        }
        // AB has one other arrangement. AAB has three in all, and without the word itself ABA and
        // BAA remain. The longer words have far too many to list, REDOUND alone 7!/2! = 2520, so
        // more than 20 different results are enough.
        if (word == "AB") {
            EXPECT_EQ(seen, std::set<std::string>{"BA"});
        } else if (word == "AAB") {
            EXPECT_EQ(seen, (std::set<std::string>{"ABA", "BAA"}));
        } else {
            EXPECT_GT(seen.size(), 20u);
        }
    }
}

// With identical letters or a single one, no differing arrangement exists, so the search for one
// must end and store the word unchanged. The earlier value OLD proves that the field was written.
TEST_F(ScramblerTest, WordWithoutAnotherArrangementKeepsItsOneForm)
{
    for (const std::string word : {"ZZZZZ", "A", ""}) {
        SCOPED_TRACE(word);
        Run.Game.Board.Words[0].Answer = word;
        Run.Game.Board.Words[0].Scrambled = "OLD";
        ScrambleWord(Run, 1);
        EXPECT_EQ(Run.Game.Board.Words[0].Scrambled, word);
    }
}

// Scrambling has a side effect on the whole run: a caller who was reading page by page is switched
// to nonstop listing.
TEST_F(ScramblerTest, ScramblingSetsTheListingNonstop)
{
    Run.ListingMode = Listing::Paged;
    Run.Game.Board.Words[0].Answer = "TOKEN";
    ScrambleWord(Run, 1);
    EXPECT_EQ(Run.ListingMode, Listing::Nonstop);
}

// The offer first shows the word and its present scrambled form, then echoes the key it reads. Q
// is neither Y nor N and still ends the offer, with KNOTE left in place and no scrambling banner
// sent.
TEST_F(ScramblerTest, OfferEndsOnAnyAnswerButY)
{
    Run.Game.Board.Words[2].Answer = "TOKEN";
    Run.Game.Board.Words[2].Scrambled = "KNOTE";
    Type("Q");
    OfferRescramble(Run, 3);
    const std::string sent = Sent();
    EXPECT_NE(sent.find(CenterText("Your Word - TOKEN") + "\r\n"), std::string::npos);
    EXPECT_NE(sent.find(CenterText("Scrambled - KNOTE") + "\r\n\r\n"), std::string::npos);
    EXPECT_NE(sent.find(CenterText("Scramble Word Again? [Y/N] -> ") + "Q\r\n"), std::string::npos);
    EXPECT_EQ(CountOf(sent, "Scrambling Word #"), 0);
    EXPECT_EQ(Run.Game.Board.Words[2].Scrambled, "KNOTE");
}

TEST_F(ScramblerTest, YScramblesAgainUnderItsBanner)
{
    Run.Game.Board.Words[2].Answer = "TOKEN";
    Run.Game.Board.Words[2].Scrambled = "KNOTE";
    // Y scrambles and brings the offer back, and N ends it, so the question is sent twice but the
    // banner once.
    Type("YN");
    OfferRescramble(Run, 3);
    const std::string sent = Sent();
    EXPECT_EQ(CountOf(sent, CenterText("Scrambling Word #3") + "\r\n"), 1);
    EXPECT_EQ(CountOf(sent, "Scramble Word Again? [Y/N] -> "), 2);
    // The new form is random, so it is checked by its letters and by differing from the answer,
    // then looked up in what was sent.
    const std::string scrambled = Run.Game.Board.Words[2].Scrambled;
    EXPECT_NE(scrambled, "TOKEN");
    EXPECT_EQ(Sorted(scrambled), Sorted("TOKEN"));
    EXPECT_NE(sent.find(CenterText("Scrambled - " + scrambled)), std::string::npos);
}

} // namespace
