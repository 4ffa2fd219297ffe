// The score screen: the ranking of the player records and the lines of the top ten.
#include "game/TopTen.h"

#include <string>

#include "gamedata/GameFixture.h"

namespace {

using TopTenTest = GameFixture;

// Gives a name the 25-character width it has in a player record, so that expected text matches
// names read from the file. A shorter name is padded with blanks and a longer one is cut.
std::string Name25(const std::string& name)
{
    std::string padded = name;
    padded.resize(25, ' ');
    return padded;
}

TEST_F(TopTenTest, RankingPutsEqualScoresOfHigherRecordsFirstAndNegativesBelowFreeRecords)
{
    // Record 1 holds the top score, so ALICE is record 2 and CAROL record 4. Both have 10 points,
    // and the higher record takes the better place: 299 against 298.
    PutPlayers({{"BEST EVER", 99}, {"ALICE", 10}, {"BOB", 30}, {"CAROL", 10}, {"DAVE", -5}});
    const Ranking ranking = LoadRanking(Run);
    EXPECT_EQ(ranking.Names[300], Name25("BOB"));
    EXPECT_EQ(ranking.Scores[300], 30);
    EXPECT_EQ(ranking.Names[299], Name25("CAROL"));
    EXPECT_EQ(ranking.Names[298], Name25("ALICE"));
    EXPECT_EQ(ranking.Names[297], Name25("EMPTY"));
    EXPECT_EQ(ranking.Scores[297], 0);
    // Records 6 to 300 are free. These 295 records fill places 3 to 297, their zero ranking above
    // DAVE's -5.
    EXPECT_EQ(ranking.Names[3], Name25("EMPTY"));
    EXPECT_EQ(ranking.Names[2], Name25("DAVE"));
    EXPECT_EQ(ranking.Scores[2], -5);
    // Record 1 stays at place 1, outside the ranking; sorted by its 99 points it would stand at
    // 300.
    EXPECT_EQ(ranking.Names[1], Name25("BEST EVER"));
}

TEST_F(TopTenTest, ScreenShowsTheTopScoreAndTheTenBest)
{
    PutPlayers({{"BEST EVER", 99}, {"ALICE", 10}, {"BOB", 30}, {"CAROL", 10}, {"DAVE", -5}});
    Type("\r");
    ShowTopTen(Run);
    const std::string indent(21, ' ');
    std::string expected = "\x0c" + indent + " >>>>>>>> TOP MONTHLY SCORE <<<<<<< \r\n\r\n" +
                           indent + "***   " + Name25("BEST EVER") + "  99\r\n\r\n" + indent +
                           " >>>> MONTHLY `TOP 10' Players <<<< \r\n\r\n" + indent + "# 1   " +
                           Name25("BOB") + "  30\r\n" + indent + "# 2   " + Name25("CAROL") +
                           "  10\r\n" + indent + "# 3   " + Name25("ALICE") + "  10\r\n";
    // Three callers have points, so free records fill ranks 4 to 10 and DAVE's negative score is
    // not listed. The extra blank before one-digit ranks keeps the names aligned with rank 10.
    for (int k = 4; k <= 10; ++k) {
        expected += indent + "#" + (k < 10 ? " " : "") + std::to_string(k) + "   " +
                    Name25("EMPTY") + "  0\r\n";
    }
    expected += "\r\n\r\n" + std::string(25, ' ') + "* Press [ENTER] to Proceed *";
    // Compares just the beginning, up to the prompt; output after it is not checked.
    EXPECT_EQ(Sent().substr(0, expected.size()), expected);
}

TEST_F(TopTenTest, TopScoreStaysWhenItsCallerIsNoLongerAmongTheTen)
{
    PutPlayers({{"NO TOP SCORE", 0}});
    Type("\r");
    ShowTopTen(Run);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("***   " + Name25("NO TOP SCORE") + "  0\r\n"), std::string::npos);
    // Ten EMPTY lines show that record 1 takes none of the ten ranks.
    EXPECT_EQ(CountOf(sent, Name25("EMPTY") + "  0\r\n"), 10);
}

TEST_F(TopTenTest, NamesStoredWithControlBytesAreShownAsCharacters)
{
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        const FreshVisit fresh(*this);
        // As a file written before holds them: the top score and the best caller.
        PutPlayers({{name.Stored, 7}, {"ALICE", 2}, {name.Stored, 5}});
        Type("\r");
        ShowTopTen(Run);
        const std::string sent = Sent();
        // The name is cut after its control bytes have become characters, so the 25 columns count
        // what is shown.
        const std::string shown = Name25(name.Shown.substr(0, 25));
        EXPECT_NE(sent.find("***   " + shown + "  7\r\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find("# 1   " + shown + "  5\r\n"), std::string::npos) << sent;
        EXPECT_EQ(StrayControlBytes(sent), "");
    }
}

} // namespace
