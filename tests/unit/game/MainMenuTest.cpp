// The game's entry and main menu: the screens, the sysop entry, the keys and a corrupt level.
#include "game/MainMenu.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/DateFile.h"
#include "gamedata/GameFixture.h"
#include "gamedata/LevelFiles.h"
#include "platform/Failures.h"

namespace {

// Runs the menu, and in the last two tests the whole game entry, on typed keys against a small set
// of game files. MainMenu leaves by exception: ProgramEnd when the caller quits, or the fake
// platform's ProgramStarted when another program takes over. RunMenu turns both into a string, and
// tests that must see the exception itself call MainMenu or RunGame directly. Every drawing of the
// menu sends the title first, so counting "PLAIN TITLE" tells how often control came back to the
// menu.
class MainMenuTest : public GameFixture
{
  protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The extension is T for the title or M for the menu, followed by the graphics code: GR
        // picks these two files, NG the two plain ones.
        PutLines("TANGLO.TGR", {"ANSI TITLE"});
        PutLines("TANGLO.MGR", {"ANSI MENU"});
        PutLines("TANGLO.TNG", {"PLAIN TITLE"});
        PutLines("TANGLO.MNG", {"PLAIN MENU"});
        PutLines("TANGLO.HLP", {".Playing", "Solve the |words|."});
        PutPlayers({{"NO TOP SCORE", 0}, {"JOHN DOE", 10}});
        // The first line is the date of the last play day, already today, so no new day begins.
        // The second is the door sysop's name, empty for none.
        PutLines("_TANGLO.DAT", {"01-15-1995", ""});
        // MainMenu is run without RunGame's search for the caller, so the player is set by hand to
        // agree with record 2 of the file above.
        Run.Player = {"JOHN DOE", 10, 2, 2};
    }

    // Runs the menu on the typed keys until the visit ends; the program started, if any.
    std::string RunMenu(std::string_view keys)
    {
        // Keys must be queued before the menu runs, and must include one that ends the visit.
        Type(keys);
        try {
            MainMenu(Run);
        } catch (const ProgramEnd&) {
            return "";
        } catch (const fake::ProgramStarted& started) {
            return started.Program;
        }
        // A menu that returned normally would give "" as well, so "" means no more than that no
        // program was started.
        return "";
    }
};

// The caller's name must equal the sysop's or the door sysop's exactly, case included. An empty
// caller name never qualifies, even though it equals an empty sysop name or an unset door sysop.
TEST_F(MainMenuTest, SysopEntryOnlyForTheDoorSysopOrTheBbsSysop)
{
    const struct
    {
        const char* name;
        const char* caller;
        const char* sysopName;
        const char* doorSysop;
        bool sysop;
    } Cases[] = {
        {"local play", "SYSOP", "SYSOP", "", true},
        {"another caller", "JOHN DOE", "SAM SYSOP", "", false},
        {"door sysop", "JOHN DOE", "SAM SYSOP", "JOHN DOE", true},
        {"name differs in case", "JOHN DOE", "Sam Sysop", "john doe", false},
        {"empty name, no door sysop", "", "SAM SYSOP", "", false},
        {"empty name and empty sysop name", "", "", "", false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        Run.Visit.CallerName = c.caller;
        Run.Visit.SysopName = c.sysopName;
        Run.Game.Dates.DoorSysop = c.doorSysop;
        // For a sysop the S starts the maintenance program and the Q is never read; for others the
        // Q is needed to end the visit.
        const std::string started = RunMenu("SQ");
        const std::string sent = Sent();
        EXPECT_EQ(CallerIsSysop(Run), c.sysop);
        EXPECT_EQ(CountOf(sent, std::string(10, ' ') + "  [S] Sysop Maint> "), c.sysop ? 1 : 0);
        EXPECT_EQ(started, c.sysop ? "TANGLO-S.OVL" : "");
        // Anybody else's "S" only draws the menu again, title included.
        EXPECT_EQ(CountOf(sent, "PLAIN TITLE"), c.sysop ? 1 : 2);
    }
}

// The sysop's "S" hands the visit over: the hand-over files are written, and the player and date
// files only when what they would hold differs from what they hold.
TEST_F(MainMenuTest, HandOverToMaintenanceWritesOnlyWhatChanged)
{
    // The written list is compared in order, with one entry per file change: a new score means two
    // changes to the player file, and these or the date file come before the two hand-over files.
    const struct
    {
        const char* name;
        std::int32_t score;
        const char* date;
        std::vector<std::string> written;
    } Cases[] = {
        {"nothing changed", 10, "01-15-1995", {"_TANGLO.POS", "_TANGLO.TMP"}},
        {"a new score",
         12,
         "01-15-1995",
         {"_TANGLO.PLA", "_TANGLO.PLA", "_TANGLO.POS", "_TANGLO.TMP"}},
        {"a new day", 10, "01-14-1995", {"_TANGLO.DAT", "_TANGLO.POS", "_TANGLO.TMP"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const FreshVisit fresh(*this);
        // Record 1, the top score's place in the other tests, already holds the caller with 10
        // points. In the unchanged case neither record differs from what would be written.
        PutPlayers({{"JOHN DOE", 10}, {"JOHN DOE", 10}});
        PutLines("_TANGLO.DAT", {c.date, "JOHN DOE"});
        // Read before the recorder below is installed, so Run knows what the file holds and a
        // later write of the date shows up in the list.
        ReadDateFile(Run);
        Run.Game.Dates.DoorSysop = "JOHN DOE";
        Run.Player.Score = c.score;
        std::vector<std::string> written;
        // Keeps the part after the last backslash. Without a backslash rfind gives npos, npos + 1
        // wraps to 0, and the whole name is kept.
        fake::BeforeEachFileChange(
            [&](const std::string& path) { written.push_back(path.substr(path.rfind('\\') + 1)); });
        EXPECT_EQ(RunMenu("S"), "TANGLO-S.OVL");
        // The recorder holds a reference to this pass's list, so it must be removed before the
        // list goes out of scope and the next pass prepares its files.
        fake::BeforeEachFileChange({});
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(Player(2).Score, c.score);
        EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"01-15-1995", "JOHN DOE"}));
    }
}

TEST_F(MainMenuTest, ScreenFilesFollowTheDropFilesGraphicsCode)
{
    Type("Q");
    EXPECT_THROW(MainMenu(Run), ProgramEnd);
    const std::string plain = Sent();
    EXPECT_NE(plain.find("PLAIN TITLE\r\n\r\nPLAIN MENU\r\n" + std::string(10, ' ') + "> Q"),
              std::string::npos);

    const FreshVisit fresh(*this);
    Run.Visit.Drop.GraphicsCode = "GR";
    Run.Visit.GraphicsMode = "GR";
    Type("Q");
    EXPECT_THROW(MainMenu(Run), ProgramEnd);
    const std::string ansi = Sent();
    EXPECT_NE(ansi.find("ANSI TITLE"), std::string::npos);
    EXPECT_NE(ansi.find("ANSI MENU"), std::string::npos);
}

TEST_F(MainMenuTest, MissingScreenFileOfAnOddGraphicsCodeIsError53)
{
    // The two settings disagree on purpose of the check: the files for GR exist, so error 53, file
    // not found, shows that the name is built from the drop file's code and not from GraphicsMode.
    Run.Visit.Drop.GraphicsCode = "7E";
    Run.Visit.GraphicsMode = "GR";
    Type("Q");
    try {
        MainMenu(Run);
        FAIL() << "the menu returned";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
    }
}

TEST_F(MainMenuTest, OtherKeysRedrawTheMenu)
{
    EXPECT_EQ(RunMenu("49XQ"), "");
    // One drawing at the start and one more after each of 4, 9 and X; the Q ends the visit without
    // another.
    EXPECT_EQ(CountOf(Sent(), "PLAIN TITLE"), 4);
}

TEST_F(MainMenuTest, InstructionsAndScoresReturnToTheMenu)
{
    EXPECT_EQ(RunMenu("IV\rQ"), "");
    const std::string sent = Sent();
    EXPECT_NE(sent.find("Tanglo - Help File"), std::string::npos);
    EXPECT_NE(sent.find("Solve the |words|."), std::string::npos);
    EXPECT_NE(sent.find(">>>>>>>> TOP MONTHLY SCORE <<<<<<<"), std::string::npos);
    // The start, the return from the help and the return from the scores. The Enter is used up by
    // those screens; read by the menu, it would have drawn the title a fourth time.
    EXPECT_EQ(CountOf(sent, "PLAIN TITLE"), 3);
}

TEST_F(MainMenuTest, CorruptLevelIsReportedAndNotPlayed)
{
    std::vector<std::string> lines = LevelLines(SampleBoard());
    // One line short is enough for the level to be refused: the message appears, no board is drawn
    // and the menu comes back.
    lines.pop_back();
    PutLines(LevelFileName(2), lines);
    EXPECT_EQ(RunMenu("2Q"), "");
    const std::string sent = Sent();
    EXPECT_NE(sent.find("\r\n\n>> TANGLO Level 2 Data File Corrupted or Not Installed....NOTIFY "
                        "SYSOP! <<"),
              std::string::npos);
    EXPECT_EQ(CountOf(sent, "Your Score:"), 0);
    EXPECT_EQ(CountOf(sent, "PLAIN TITLE"), 2);
}

TEST_F(MainMenuTest, LevelsAreSwitchedFromTheBoardAndLeftToTheMenu)
{
    PutLines(LevelFileName(1), LevelLines(SampleBoard()));
    LevelBoard third = SampleBoard();
    // Marks level 3's first word, so that its text on the screen proves the board was read from
    // the third file and not kept from level 1.
    third.Words[0].Scrambled = "THIRDLEVEL";
    PutLines(LevelFileName(3), LevelLines(third));
    // 1 opens level 1, L3 and Enter switch to level 3, Q and Enter return to the menu, and the
    // last Q ends the visit. The title is drawn twice, not three times, because the switch does
    // not pass through the menu.
    EXPECT_EQ(RunMenu("1L3\rQ\rQ"), "");
    const std::string sent = Sent();
    EXPECT_EQ(CountOf(sent, "TANGLO - Level 1"), 1);
    EXPECT_EQ(CountOf(sent, "TANGLO - Level 3"), 1);
    EXPECT_EQ(CountOf(sent, "THIRDLEVEL"), 1);
    EXPECT_EQ(CountOf(sent, "PLAIN TITLE"), 2);
    EXPECT_EQ(Run.Game.CurrentLevel, 3);
}

TEST_F(MainMenuTest, FirstVisitCreatesTheGameAndFindsTheCaller)
{
    // Empty player and date files count as no game yet, and clearing Run.Game makes RunGame build
    // its state from the files it creates.
    fake::PutFile(Path("_TANGLO.PLA"), "");
    fake::PutFile(Path("_TANGLO.DAT"), "");
    Run.Game = GameState{};
    Run.Visit.CallerName = "NEW CALLER";
    Type("Q");
    EXPECT_THROW(RunGame(Run), ProgramEnd);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("Loading Game Stats..."), std::string::npos);
    EXPECT_NE(sent.find("PLAIN MENU"), std::string::npos);
    EXPECT_EQ(File("_TANGLO.PLA")->size(), 8700u);
    // Record 1 is taken by the top score, so the first caller becomes record 2. The name is stored
    // padded with blanks to 25 characters.
    EXPECT_EQ(Player(2).Name, "NEW CALLER" + std::string(15, ' '));
    EXPECT_EQ(Run.Player.RecordNumber, 2);
    EXPECT_TRUE(CheckLevelFile(Run, 1));
    EXPECT_EQ(*File("_TANGLO.DAT"), "01-15-1995\r\n\r\n");
}

TEST_F(MainMenuTest, ContinuedVisitFindsTheCallerWithoutANewGame)
{
    fake::PutFile(Path("_TANGLO.PLA"), "");
    // The caller is now in record 3 with 12 points, while setup left record 2 and 10 in
    // Run.Player, so the values checked below can only come from a new search of the file.
    PutPlayers({{"NO TOP SCORE", 0}, {"JANE ROE", 3}, {"JOHN DOE", 12}});
    PutLines("_TANGLO.DAT", {"01-15-1995", "JOHN DOE"});
    Run.Game = GameState{};
    // With this flag set RunGame skips the loading screen but still reads the date file, from
    // which the caller gets the sysop entry.
    Run.Visit.IsReturning = true;
    Type("Q");
    EXPECT_THROW(RunGame(Run), ProgramEnd);
    const std::string sent = Sent();
    EXPECT_EQ(sent.find("Loading Game Stats..."), std::string::npos);
    EXPECT_EQ(Run.Player.RecordNumber, 3);
    EXPECT_EQ(Run.Player.Score, 12);
    EXPECT_EQ(Run.Game.Dates.DoorSysop, "JOHN DOE");
    EXPECT_NE(sent.find("[S] Sysop Maint"), std::string::npos);
}

} // namespace
