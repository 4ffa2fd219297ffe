// A new game: when it is started, and the player, level and date files it leaves behind.
#include "gamedata/NewGame.h"

#include <optional>
#include <string>

#include "gamedata/CutOff.h"
#include "gamedata/GameFixture.h"
#include "gamedata/LevelFiles.h"

namespace {

// The built-in words, level by level, word 1 first.
const char* const SeedWords[3][15] = {
    {"AURICLE", "HIDEOUS", "DIGITAL", "IGUANA", "METRIC", "LEVITY", "REDOUND", "NEUTRAL", "NEXUS",
     "BONDED", "OCTAGON", "PARQUET", "SOPRANO", "TOKEN", "TYPHOON"},
    {"VINDICTIVE", "WEREWOLF", "SPURIOUS", "PINCUSHION", "IRRIGATE", "HAPHAZARD", "FORTRESS",
     "FRANCHISE", "DISCRIPTION", "TRANSPORTER", "POLYGRAPH", "INTERFACE", "SOFTWARE", "SYSTEMATIC",
     "SYNTHESIS"},
    {"ARCHITECTURAL", "MISCELLANEOUS", "ADMINISTRATIVE", "INTERNATIONAL", "THUNDERSTORM",
     "MANUFACTURING", "COMPETITIVENESS", "OCEANOGRAPHER", "OCCUPATIONAL", "RECONNAISSANCE",
     "GOVERNMENTAL", "INTERGALACTIC", "OPHTHALMOLOGY", "ENTREPRENEUR", "REPRESENTATIVE"}};

class NewGameTest : public GameFixture
{
  protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // As at the start of a fresh visit: no date file read yet.
        Run.Game.Dates = GameDates{};
    }
};

TEST_F(NewGameTest, StartsOnlyWhenThePlayerFileHoldsTenBytesOrFewer)
{
    const struct
    {
        const char* name;
        std::optional<std::string> playerFile;
        bool newGame;
    } Cases[] = {{"missing", std::nullopt, true},
                 {"empty", std::string(), true},
                 {"10 bytes", std::string(10, 'X'), true},
                 {"11 bytes", std::string(11, 'X'), false}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        if (c.playerFile) {
            fake::PutFile(Path("_TANGLO.PLA"), *c.playerFile);
        }
        const std::string terminals = "UTF8 MARY\r\nCP437 JOHN DOE\r\n";
        fake::PutFile(TerminalMemoryPath, terminals);
        StartNewGameIfNeeded(Run);
        const std::string sent = Sent();
        // A new game has no callers: only this one's terminal stays remembered.
        EXPECT_EQ(TerminalMemory(), c.newGame ? "CP437 JOHN DOE\r\n" : terminals);
        EXPECT_EQ(File("_TANGLO.PLA")->size(), c.newGame ? 8700u : 11u);
        EXPECT_EQ(File("_TANGLO.LV1").has_value(), c.newGame);
        EXPECT_EQ(File("_TANGLO.DAT").has_value(), c.newGame);
        EXPECT_EQ(CountOf(sent, "Creating Player Stats..."), c.newGame ? 1 : 0);
        if (c.newGame) {
            for (const char* file :
                 {"_TANGLO.PLA", "_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3", "_TANGLO.DAT"}) {
                EXPECT_EQ(fake::LifeOfLastWrite(Path(file)), FileLife::GameData) << file;
            }
        }
    }
}

TEST_F(NewGameTest, PlayerFileHoldsTheTopScoreRecordAndFreeRecords)
{
    StartNewGameIfNeeded(Run);
    std::string expected =
        std::string("NO TOP SCORE") + std::string(13, ' ') + '\0' + '\0' + '\0' + '\0';
    for (int r = 2; r <= 300; ++r) {
        expected += std::string("EMPTY") + std::string(20, ' ') + std::string(4, '\0');
    }
    EXPECT_EQ(*File("_TANGLO.PLA"), expected);
}

TEST_F(NewGameTest, LevelFilesHoldTheSeedWordsScrambled)
{
    StartNewGameIfNeeded(Run);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const std::vector<std::string> lines = Lines(LevelFileName(level));
        ASSERT_EQ(lines.size(), 92u);
        EXPECT_EQ(lines[0], "\x07");
        EXPECT_EQ(lines[1], "\xFF");
        for (int n = 1; n <= 15; ++n) {
            SCOPED_TRACE(n);
            const auto first = static_cast<std::size_t>(6 * n - 4);
            const std::string answer = SeedWords[level - 1][n - 1];
            EXPECT_EQ(lines[first], answer);
            EXPECT_NE(lines[first + 1], answer);
            EXPECT_EQ(Sorted(lines[first + 1]), Sorted(answer));
            EXPECT_EQ(lines[first + 2], "NO ONE");
            EXPECT_EQ(lines[first + 3], "NONE");
            EXPECT_EQ(lines[first + 4], "NO ONE");
            EXPECT_EQ(lines[first + 5], "01-15-1995");
        }
        EXPECT_TRUE(CheckLevelFile(Run, level));
    }
    EXPECT_EQ(Run.Game.CurrentLevel, 3);
}

TEST_F(NewGameTest, DateFileHoldsTodayAndNoDoorSysop)
{
    StartNewGameIfNeeded(Run);
    EXPECT_EQ(*File("_TANGLO.DAT"), "01-15-1995\r\n\r\n");
}

TEST_F(NewGameTest, ResetOfTheGameKeepsTheDoorSysop)
{
    PutPlayers({{"JOHN DOE", 40}, {"JOHN DOE", 40}});
    Run.Game.Dates = {"01-10-1995", "JANE SYSOP"};
    CreatePlayerFile(Run);
    EXPECT_EQ(Player(1).Name.substr(0, 12), "NO TOP SCORE");
    EXPECT_EQ(Player(2).Name.substr(0, 5), "EMPTY");
    EXPECT_EQ(*File("_TANGLO.DAT"), "01-15-1995\r\nJANE SYSOP\r\n");
}

TEST_F(NewGameTest, DateFileOfAnEarlierGameKeepsItsDoorSysop)
{
    PutLines("_TANGLO.DAT", {"12-20-1994", "MARY SYSOP"});
    StartNewGameIfNeeded(Run);
    EXPECT_EQ(*File("_TANGLO.DAT"), "01-15-1995\r\nMARY SYSOP\r\n");
}

// Every change of a file that a new game makes, cut off in every way a visit ends unasked:
// the next visit always finds a whole game, the new one, and nothing of the cut one left over.
TEST_F(NewGameTest, NewGameCutOffAtAnyStepIsWholeAtTheNextVisit)
{
    const std::vector<std::string> gameFiles = {"_TANGLO.PLA", "_TANGLO.LV1", "_TANGLO.LV2",
                                                "_TANGLO.LV3", "_TANGLO.DAT"};
    // A date file of last month names the door sysop: the time-up exit inside the new game
    // runs the monthly reset before any player file is in place.
    PutLines("_TANGLO.DAT", {"12-20-1994", "MARY SYSOP"});
    const int changes = CountFileChanges([&] { StartNewGameIfNeeded(Run); });
    ASSERT_GT(changes, 5);
    for (const CutKind& kind : CutKinds) {
        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE(std::string(kind.Name) + " before file change " + std::to_string(n));
            const FreshVisit fresh(*this);
            PutLines("_TANGLO.DAT", {"12-20-1994", "MARY SYSOP"});
            const GameRun setUp = Run;
            CutAtFileChange(Run, n, kind.Cut);
            RunUntilCut([&] { StartNewGameIfNeeded(Run); });

            RestartKeepingFiles();
            GameRun next = NextLocalVisit(setUp);
            StartNewGameIfNeeded(next);
            EXPECT_EQ(File("_TANGLO.PLA"), FreshPlayerFile());
            for (int level = 1; level <= 3; ++level) {
                EXPECT_TRUE(IsSeededLevel(level, "01-15-1995")) << "level " << level;
            }
            EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"01-15-1995", "MARY SYSOP"}));
            EXPECT_EQ(OtherFiles(gameFiles), std::vector<std::string>{});
        }
    }
}

// A game whose player file holds callers is never seeded again by the game start, whatever
// its level files hold: a damaged level file is reported by the menu, and the champions of
// the others stay.
TEST_F(NewGameTest, PlayersWithDamagedLevelsAreNoNewGame)
{
    PutPlayers({{"NO TOP SCORE", 0}, {"JOHN DOE", 15}});
    PutLines("_TANGLO.LV1", LevelLines(SampleBoard()));
    PutLines("_TANGLO.LV2", {"\x07", "\xFF", "WORDA"});
    const auto before = fake::FileNames();
    StartNewGameIfNeeded(Run);
    EXPECT_EQ(fake::FileNames(), before);
    EXPECT_EQ(Lines("_TANGLO.LV1"), LevelLines(SampleBoard()));
    EXPECT_EQ(Player(2).Score, 15);
    EXPECT_EQ(Sent(), "");
}

TEST_F(NewGameTest, SeedingShowsEachWordAndLevel)
{
    StartNewGame(Run);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("Scrambling Word 1 for Level 1..."), std::string::npos);
    EXPECT_NE(sent.find("Scrambling Word 15 for Level 3..."), std::string::npos);
    EXPECT_NE(sent.find("Updating Level 2 Data..."), std::string::npos);
}

} // namespace
