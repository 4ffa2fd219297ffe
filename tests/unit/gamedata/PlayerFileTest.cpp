// The player file: record encoding, finding the caller, saving the score and the top score.
#include "gamedata/PlayerFile.h"

#include <string>
#include <vector>

#include "door/Dialogue.h"
#include "gamedata/CutOff.h"
#include "gamedata/GameFixture.h"
#include "platform/Failures.h"

namespace {

using PlayerFileTest = GameFixture;

// A player record is 29 bytes, a 25-byte name and a four-byte signed score. The two directions are
// checked separately against literal bytes, so a mistake made alike in the encoder and the decoder
// would still show.
TEST(PlayerRecordTest, NameIsBlankFilledOrCutAndScoreLowByteFirst)
{
    // 258 is 1 * 256 + 2, so the low byte 02 comes before 01. The two zero bytes are added as a
    // counted string because a NUL inside a plain literal would end it early.
    EXPECT_EQ(EncodePlayerRecord({"JO", 258}),
              "JO" + std::string(23, ' ') + "\x02\x01" + std::string(2, '\0'));
    // A 30-character name loses its last five characters, so the score still starts at byte 25. In
    // two's complement -3 is FD FF FF FF with the low byte first.
    EXPECT_EQ(EncodePlayerRecord({std::string(30, 'N'), -3}),
              std::string(25, 'N') + "\xFD\xFF\xFF\xFF");
    const PlayerRecord decoded =
        DecodePlayerRecord("JANE ROE" + std::string(17, ' ') + "\xFD\xFF\xFF\xFF");
    // Decoding leaves the fill blanks on the name, which is why later checks compare against an
    // encoded name or a prefix.
    EXPECT_EQ(decoded.Name, "JANE ROE" + std::string(17, ' '));
    EXPECT_EQ(decoded.Score, -3);
}

// Matching covers the whole stored name, so JO and JOHN SMITH do not find each other's record.
// Names are compared as the file can hold them, so a caller with 29 characters matches on the
// first 25.
TEST_F(PlayerFileTest, CallerFindsOnlyTheRecordOfTheWholeName)
{
    const std::string longName = "BARTHOLOMEW MONTGOMERY SMYTHE"; // 29 characters
    const struct
    {
        const char* name;
        std::vector<PlayerRecord> records;
        std::string caller;
        int recordNumber;
        std::int32_t score;
        std::string storedName;
    } Cases[] = {
        {"own record",
         {{"TOP", 50}, {"JANE ROE", 7}, {"JOHN SMITH", 12}},
         "JOHN SMITH",
         3,
         12,
         "JOHN SMITH"},
        {"shorter name gets a free record", {{"TOP", 50}, {"JOHN SMITH", 12}}, "JO", 3, 0, "JO"},
        {"longer name gets a free record",
         {{"TOP", 50}, {"JO", 4}},
         "JOHN SMITH",
         3,
         0,
         "JOHN SMITH"},
        {"name over 25 characters",
         {{"TOP", 50}, {longName, 9}},
         longName,
         2,
         9,
         longName.substr(0, 25)},
        {"highest matching record wins",
         {{"TOP", 50}, {"JO", 1}, {"EMPTY", 0}, {"JO", 2}},
         "JO",
         4,
         2,
         "JO"},
        {"name beginning with EMPTY is not free",
         {{"TOP", 50}, {"EMPTY NESTER", 8}, {"EMPTY", 0}},
         "NEWCOMER",
         3,
         0,
         "NEWCOMER"},
        {"first free record taken",
         {{"TOP", 50}, {"JANE ROE", 7}, {"EMPTY", 0}, {"MAX", 3}},
         "NEWCOMER",
         3,
         0,
         "NEWCOMER"},
    };
    // With JO in records 2 and 4, the find returns 4 and its score 2. A free record is taken the
    // other way round, lowest first: NEWCOMER gets record 3.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        PutPlayers(c.records);
        Run.Visit.CallerName = c.caller;
        FindPlayer(Run);
        const PlayerValues& player = Run.Player;
        EXPECT_EQ(player.RecordNumber, c.recordNumber);
        EXPECT_EQ(player.Score, c.score);
        EXPECT_EQ(player.Name, c.storedName);
        // The file is read back without any SavePlayer, so this also proves that a new caller's
        // name is written by the find itself.
        EXPECT_EQ(Player(c.recordNumber).Name, EncodePlayerRecord({c.storedName, 0}).substr(0, 25));
        EXPECT_EQ(Player(c.recordNumber).Score, c.score);
    }
}

TEST_F(PlayerFileTest, NewCallerIsFoundAgainOnTheNextVisit)
{
    PutPlayers({{"TOP", 50}});
    Run.Visit.CallerName = "BARTHOLOMEW MONTGOMERY SMYTHE";
    FindPlayer(Run);
    // FoundRecord tells a new caller from a known one: it stays 0 when no record matched, while
    // RecordNumber already names the free record that was taken.
    EXPECT_EQ(Run.Player.FoundRecord, 0);
    EXPECT_EQ(Run.Player.RecordNumber, 2);
    Run.Player.Score = 5;
    SavePlayer(Run);

    // Clearing the values forces the second find to take the record number and the score from the
    // file instead of from memory.
    Run.Player = PlayerValues{};
    FindPlayer(Run);
    EXPECT_EQ(Run.Player.FoundRecord, 2);
    EXPECT_EQ(Run.Player.Score, 5);
    // If the cut name failed to match the full one, the second visit would have claimed record 3
    // as well.
    EXPECT_EQ(Player(3).Name.substr(0, 5), "EMPTY");
}

TEST_F(PlayerFileTest, CallerFindsTheRecordWrittenBeforeWithControlBytesInTheName)
{
    // A record written before the names were cleaned holds the caller's name byte for byte; the
    // caller's name now comes cleaned from the drop file, and finds it all the same. The next
    // save writes the name as it is shown.
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        const FreshVisit fresh(*this);
        PutPlayers({{"TOP", 50}, {"JANE ROE", 7}, {name.Stored, 12}});
        Run.Visit.CallerName = name.Shown;
        FindPlayer(Run);
        EXPECT_EQ(Run.Player.RecordNumber, 3);
        EXPECT_EQ(Run.Player.Score, 12);
        EXPECT_EQ(Run.Player.Name, name.Shown.substr(0, 25));
        Run.Player.Score = 15;
        SavePlayer(Run);
        // Record 3 starts after two whole records, at byte 58. Comparing its raw bytes shows that
        // the stored name was replaced by the shown one together with the score.
        const std::string bytes = *File("_TANGLO.PLA");
        EXPECT_EQ(bytes.substr(2 * PlayerRecordLength, PlayerRecordLength),
                  EncodePlayerRecord({name.Shown, 15}));
    }
}

TEST_F(PlayerFileTest, TopScoreIsTakenOverOnlyByAGreaterScore)
{
    const struct
    {
        const char* name;
        std::int32_t score;
        std::string topName;
        std::int32_t topScore;
    } Cases[] = {{"equal", 20, "OLD CHAMP", 20},
                 {"one more", 21, "JOHN DOE", 21},
                 {"below", -3, "OLD CHAMP", 20}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        // Record 1 is a copy of the champion's own record 2, so JOHN DOE's record is the third. An
        // equal score must leave the older champion in place.
        PutPlayers({{"OLD CHAMP", 20}, {"OLD CHAMP", 20}, {"JOHN DOE", 0}});
        FindPlayer(Run);
        ASSERT_EQ(Run.Player.RecordNumber, 3);
        Run.Player.Score = c.score;
        SavePlayer(Run);
        // The caller's own score is saved even when it is negative or below the top score; only
        // record 1 depends on the comparison.
        EXPECT_EQ(Player(3).Score, c.score);
        EXPECT_EQ(Player(1).Name, EncodePlayerRecord({c.topName, 0}).substr(0, 25));
        EXPECT_EQ(Player(1).Score, c.topScore);
        EXPECT_EQ(File("_TANGLO.PLA")->size(), 8700u);
    }
}

TEST_F(PlayerFileTest, FullGameTurnsANewCallerAwayAndWritesNothing)
{
    // Record 1 is the top score and belongs to no caller, so 299 callers in records 2 to 300 fill
    // the game.
    std::vector<PlayerRecord> records = {{"TOP", 9}};
    for (int r = 2; r <= 300; ++r) {
        records.push_back({"CALLER " + std::to_string(r), r});
    }
    PutPlayers(records);
    const std::string before = *File("_TANGLO.PLA");
    EXPECT_THROW(FindPlayer(Run), ProgramEnd);
    EXPECT_NE(Sent().find(CenterText("Sorry, Game Full!..Please Check Back Next Month!")),
              std::string::npos);
    EXPECT_EQ(*File("_TANGLO.PLA"), before);
    EXPECT_FALSE(fake::PortOpenNow());

    // The first find ended the visit, so a known caller needs a new one. Being in the last record,
    // this caller also shows that the search reaches record 300 and that a full game still admits
    // its players.
    const FreshVisit fresh(*this);
    PutPlayers(records);
    Run.Visit.CallerName = "CALLER 300";
    FindPlayer(Run);
    EXPECT_EQ(Run.Player.RecordNumber, 300);
}

// The top score never falls below a caller's score, whichever TOP MONTHLY SCORE the next visit
// shows.
void ExpectNoCallerAboveTheTopScore()
{
    const std::string bytes = *fake::GetFile("C:\\GAME\\_TANGLO.PLA");
    const std::int32_t top = DecodePlayerRecord(bytes).Score;
    for (std::size_t r = 2; r <= 300; ++r) {
        // Record r starts at (r - 1) * 29: record 2 at byte 29, record 300 at byte 8671, the last
        // of the 8700 bytes' records.
        ASSERT_LE(DecodePlayerRecord(std::string_view(bytes).substr((r - 1) * 29)).Score, top)
            << "record " << r;
    }
}

// A save that beats the top score, cut off before each of its changes of the player file in
// every way a visit ends unasked: the next visit finds the top score at or above every
// caller's score, and the caller's score as before the save or after it.
TEST_F(PlayerFileTest, SaveCutOffAtAnyWriteLeavesNoCallerAboveTheTopScore)
{
    // A score of 30 beats both JOHN DOE's stored 15 and the champion's 20, so the save has to
    // change the caller's record and record 1.
    const auto setUpGame = [this] {
        PutPlayers({{"OLD CHAMP", 20}, {"JANE ROE", 7}, {"JOHN DOE", 15}});
        FindPlayer(Run);
        Run.Player.Score = 30;
    };
    setUpGame();
    const int changes = CountFileChanges([&] { SavePlayer(Run); });
    // The loop below cuts before change 1 and before change 2, which means before anything is
    // written and between the two records. A save with another number of changes needs this test
    // looked at again.
    ASSERT_EQ(changes, 2);
    for (const CutKind& kind : CutKinds) {
        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE(std::string(kind.Name) + " before file change " + std::to_string(n));
            const FreshVisit fresh(*this);
            const GameRun setUp = Run;
            setUpGame();
            // The cut is set after the game is set up, so that n counts the changes made by the
            // save and not those of the preparation.
            CutAtFileChange(Run, n, kind.Cut);
            RunUntilCut([&] {
                SavePlayer(Run);
                WriteLine(Run, "CORRECT!!");
            });

            RestartKeepingFiles();
            GameRun next = NextLocalVisit(setUp);
            // MARY is not in the file, so her visit takes a free record and leaves JOHN DOE's
            // record as the cut left it.
            next.Visit.CallerName = "MARY";
            // The promise is checked as the next visit sees it, after this find, which also raises
            // a record 1 that stands below a caller.
            FindPlayer(next);
            ExpectNoCallerAboveTheTopScore();
            EXPECT_TRUE(Player(1).Score == 20 || Player(1).Score == 30) << Player(1).Score;
            EXPECT_TRUE(Player(3).Score == 15 || Player(3).Score == 30) << Player(3).Score;
        }
    }
}

// A player file left by a save cut off in an older version: the next visit's start raises the
// top score to the best caller's, and changes nothing else.
TEST_F(PlayerFileTest, VisitStartMendsATopScoreBelowACaller)
{
    const struct
    {
        const char* name;
        std::vector<PlayerRecord> records;
        PlayerRecord top;
    } Cases[] = {
        {"caller above the top score",
         {{"OLD CHAMP", 20}, {"JANE ROE", 7}, {"JOHN DOE", 35}},
         {"JOHN DOE", 35}},
        {"first of two equal best callers",
         {{"OLD CHAMP", 20}, {"JANE ROE", 35}, {"JOHN DOE", 35}},
         {"JANE ROE", 35}},
        {"no caller above", {{"OLD CHAMP", 20}, {"JANE ROE", 20}}, {"OLD CHAMP", 20}},
        {"a new game's top score", {{"NO TOP SCORE", 0}, {"JANE ROE", 2}}, {"JANE ROE", 2}},
    };
    // Only a strictly greater score replaces the top: 20 against 20 keeps OLD CHAMP, and of two
    // callers with 35 the one in the lower record wins.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        PutPlayers(c.records);
        const std::string before = *File("_TANGLO.PLA");
        Run.Visit.CallerName = "MARY";
        FindPlayer(Run);
        EXPECT_EQ(Player(1).Name, EncodePlayerRecord(c.top).substr(0, 25));
        EXPECT_EQ(Player(1).Score, c.top.Score);
        // Beside record 1, only MARY's new record changed.
        std::string expected = before;
        // With three records in use MARY gets record 4, which starts at byte 87. Each replacement
        // is exactly 29 bytes long, so the records behind it keep their places.
        const std::size_t mary = static_cast<std::size_t>(Run.Player.RecordNumber - 1) * 29;
        expected.replace(0, 29, EncodePlayerRecord(c.top));
        expected.replace(mary, 29, EncodePlayerRecord({"MARY", 0}));
        EXPECT_EQ(*File("_TANGLO.PLA"), expected);
    }
}

// The first character is the place of the sign, so a score of zero or more takes one blank more
// than its digits and a negative one does not.
TEST(ScoreTextTest, BlankOrMinusBeforeTheDigits)
{
    EXPECT_EQ(ScoreText(0), " 0");
    EXPECT_EQ(ScoreText(15), " 15");
    EXPECT_EQ(ScoreText(-3), "-3");
    EXPECT_EQ(ScoreText(123456789), " 123456789");
}

} // namespace
