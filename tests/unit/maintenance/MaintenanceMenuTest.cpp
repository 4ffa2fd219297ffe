// The maintenance menu: its screen, the hand-over back to the game, the two resets with their
// confirmations, the door sysop and the maintenance help.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/terminal/CallerOutput.h"
#include "gamedata/CutOff.h"
#include "gamedata/NewGame.h"
#include "maintenance/MaintenanceFixture.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/ScreenModel.h"
#include "platform/fake/FakePlatform.h"

namespace {

using MaintenanceMenuTest = MaintenanceFixture;

// Reads the sysop's own screen, not the bytes sent to the caller. Rows count from 1, and the text
// keeps its trailing blanks, so a comparison needs the full 80 columns.
std::string Row(int row)
{
    return ScreenRowText(LocalScreen(), row);
}

TEST_F(MaintenanceMenuTest, QuitHandsTheVisitBackToTheGameWithItsTimeUnchanged)
{
    // The end of the visit is a fixed time, 46800, not a remainder. Advancing the clock first
    // would expose a hand-over that recalculated it.
    fake::AdvanceClock(600);
    const auto started = Maintain("Q");
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->Program, "TANGLO-M.OVL");
    EXPECT_EQ(started->Arguments, (std::vector<std::string>{"1", "_TANGLO.C01"}));
    const std::vector<std::string> visit = Lines("_TANGLO.TMP");
    ASSERT_EQ(visit.size(), 10u);
    EXPECT_EQ(visit[0], "_TANGLO.C01");
    // Numbers stand in this file with a blank on either side, names without.
    EXPECT_EQ(visit[2], " 46800 ");
    EXPECT_EQ(visit[4], " 40 ");
    EXPECT_EQ(visit[6], "JOHN DOE");
    EXPECT_EQ(Lines("_TANGLO.POS"), (std::vector<std::string>{"1", "_TANGLO.C01"}));
    EXPECT_FALSE(fake::PortOpenNow());
}

TEST_F(MaintenanceMenuTest, MenuShowsTheItemsAndWaitsForACommand)
{
    Run.Visit.LocalMode = true;
    // With nothing typed, the first read of a key runs out of input. Maintain swallows that, and
    // the screen stays as it was at the prompt.
    Maintain("");
    const std::vector<std::string> expected = {
        " SYSTEM MAINTENANCE ",    std::string(20, '-'),   "1 - Reset Game",
        "2 - Reset Top 10 File",   "3 - Edit Door Sysop",  "4 - List/Edit Words",
        "H - Help on Maintenance", "Q - Quit Maintenance", "",
        "Enter Command: "};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Index 0 is row 1. Padding to 80 columns also proves that nothing else stands to the
        // right of an item.
        const std::string& line = expected[i];
        EXPECT_EQ(Row(static_cast<int>(i) + 1), line + std::string(80 - line.size(), ' '))
            << "row " << i + 1;
    }
    // Column 2, because the title begins with a blank. In the items the key is in column 1 and the
    // text after "1 - " begins in column 5.
    EXPECT_EQ(ForeAt(1, 2), LocalFore(Run, Colour::BrightWhite));
    EXPECT_EQ(ForeAt(2, 1), LocalFore(Run, Colour::BrightBlue));
    EXPECT_EQ(ForeAt(3, 1), LocalFore(Run, Colour::BrightWhite));
    EXPECT_EQ(ForeAt(3, 5), LocalFore(Run, Colour::Yellow));
    EXPECT_EQ(ForeAt(10, 1), LocalFore(Run, Colour::BrightWhite));
    EXPECT_NE(Row(24).find_first_not_of(' '), std::string::npos) << "the status bar is drawn";
}

TEST_F(MaintenanceMenuTest, AnswersOtherThanYesChangeNoFile)
{
    // The key after 1 or 2 answers the confirmation; 7 and X are no commands of the menu. The last
    // Q leaves the program.
    for (const char* script : {"1NQ", "1QQ", "1\x1bQ", "2NQ", "2XQ", "7Q", "XQ"}) {
        SCOPED_TRACE(script);
        const FreshVisit fresh(*this);
        const auto before = DataFiles();
        // A value comes back only when another program was started, so a script that got stuck
        // halfway can't pass as one that changed nothing.
        ASSERT_TRUE(Maintain(script).has_value());
        EXPECT_EQ(DataFiles(), before);
    }
}

TEST_F(MaintenanceMenuTest, ResetGameClearsTheScoresAndSeedsTheLevels)
{
    ASSERT_TRUE(Maintain("1YQ").has_value());
    EXPECT_EQ(File("_TANGLO.PLA")->size(), 300u * PlayerRecordLength);
    // The name fills its field: 12 characters and 13 blanks make 25.
    EXPECT_EQ(Player(1).Name, std::string("NO TOP SCORE") + std::string(13, ' '));
    EXPECT_EQ(Player(1).Score, 0);
    // The hand-over saves the sysop's player values: the old score stays gone.
    EXPECT_EQ(Player(2).Score, 0);
    // ASSERT stops at the first bad record; EXPECT would repeat the failure for hundreds of them.
    for (int r = 3; r <= PlayerRecordCount; ++r) {
        ASSERT_EQ(Player(r).Name.substr(0, 5), "EMPTY") << "record " << r;
        ASSERT_EQ(Player(r).Score, 0) << "record " << r;
    }
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const std::vector<std::string> lines = Lines("_TANGLO.LV" + std::to_string(level));
        // Two leading lines and 15 words of six lines each: 2 + 15 * 6 = 92.
        ASSERT_EQ(lines.size(), 92u);
        for (std::size_t k = 0; k < 15; ++k) {
            // The levels take the seed words in order, 15 each: level 2 starts at index 15, and
            // the last word of level 3 is index 44.
            const std::string_view seed = SeedWordList[15 * (level - 1) + k];
            EXPECT_EQ(lines[6 * k + 2], seed);
            // Equal when sorted but different as they stand: the scrambled word has the same
            // letters in another order.
            EXPECT_EQ(Sorted(lines[6 * k + 3]), Sorted(std::string(seed)));
            EXPECT_NE(lines[6 * k + 3], seed);
            EXPECT_EQ(lines[6 * k + 4], "NO ONE");
            // The day of the reset replaces the sample's 01-02-1995.
            EXPECT_EQ(lines[6 * k + 7], "01-15-1995");
        }
    }
    EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"01-15-1995", "OLD SYSOP"}));
}

TEST_F(MaintenanceMenuTest, ResetTopTenClearsTheScoresAndKeepsTheWords)
{
    const auto before = DataFiles();
    ASSERT_TRUE(Maintain("2YQ").has_value());
    // The level files must be identical as a whole, so champions and earlier guesses survive this
    // reset too.
    for (const char* level : {"_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3"}) {
        EXPECT_EQ(File(level), before.at(level)) << level;
    }
    EXPECT_EQ(Player(1).Name.substr(0, 12), "NO TOP SCORE");
    EXPECT_EQ(Player(1).Score, 0);
    EXPECT_EQ(Player(2).Score, 0);
    EXPECT_EQ(Player(3).Name.substr(0, 5), "EMPTY");
    EXPECT_EQ(Player(3).Score, 0);
    EXPECT_EQ(Lines("_TANGLO.DAT")[1], "OLD SYSOP");
}

// The resets free every caller's place, and the memory of the callers' terminals follows: only
// the sysop's own terminal stays remembered.
TEST_F(MaintenanceMenuTest, ResetsForgetEveryOtherCallersTerminal)
{
    for (const char* keys : {"1YQ", "2YQ"}) {
        SCOPED_TRACE(keys);
        const FreshVisit fresh(*this);
        // A line holds the kind of terminal and then the caller's name. The sysop of the fixture
        // is JOHN DOE, so his is the line that must remain.
        fake::PutFile(TerminalMemoryPath, "UTF8 MARY\r\nCP437 JOHN DOE\r\nNONE ANN\r\n");
        ASSERT_TRUE(Maintain(keys).has_value());
        EXPECT_EQ(TerminalMemory(), "CP437 JOHN DOE\r\n");
    }
    // A command that resets nothing forgets nobody.
    const FreshVisit fresh(*this);
    fake::PutFile(TerminalMemoryPath, "UTF8 MARY\r\nCP437 JOHN DOE\r\n");
    ASSERT_TRUE(Maintain("1NQ").has_value());
    EXPECT_EQ(TerminalMemory(), "UTF8 MARY\r\nCP437 JOHN DOE\r\n");
}

// Every change of a file that a reset makes, cut off in every way a visit ends unasked: the
// next visit finds the old game or the reset one, whole, and nothing of the cut reset left.
TEST_F(MaintenanceMenuTest, ResetCutOffAtAnyStepLeavesTheOldGameOrTheReset)
{
    // newLevels tells whether the reset also rewrites the level files, which decides what the
    // levels may look like after a cut.
    const struct
    {
        const char* name;
        const char* keys;
        bool newLevels;
    } Resets[] = {{"reset game", "1Y", true}, {"reset top ten", "2Y", false}};
    // Files that may exist after the next visit. Any other name found at the end counts as a
    // leftover of the cut reset.
    const std::vector<std::string> gameFiles = {"_TANGLO.PLA", "_TANGLO.LV1", "_TANGLO.LV2",
                                                "_TANGLO.LV3", "_TANGLO.DAT", "_TANGLO.XYZ",
                                                "TANGLO-S.HLP"};
    for (const auto& reset : Resets) {
        const FreshVisit fresh(*this);
        // An uncut run finds how many file changes there are to cut at. The keys have no closing
        // Q, so the files of the hand-over stay out of the count.
        const int changes = CountFileChanges([&] {
            Type(reset.keys);
            RunMaintenance(Run);
        });
        // The new game writes file after file; the top ten's reset writes the player file
        // alone (the date file already holds the day and the door sysop).
        ASSERT_GT(changes, reset.newLevels ? 1 : 0);
        for (const CutKind& kind : CutKinds) {
            // With 4 changes, for instance, each kind of cut gets four rounds, from before the
            // first change to before the last.
            for (int n = 1; n <= changes; ++n) {
                SCOPED_TRACE(std::string(reset.name) + ", " + kind.Name + " before file change " +
                             std::to_string(n));
                const FreshVisit fresh(*this);
                const auto before = DataFiles();
                // Copied before the cut visit can alter Run, because the next visit starts from
                // these values.
                const GameRun setUp = Run;
                // Set only after the starting files have been read, right before the reset whose
                // changes n counts.
                CutAtFileChange(Run, n, kind.Cut);
                RunUntilCut([&] {
                    Type(reset.keys);
                    RunMaintenance(Run);
                });

                RestartKeepingFiles();
                GameRun next = NextLocalVisit(setUp);
                // The checks come after this call, since the promise is about what the next visit
                // finds, not about the files at the moment of the cut.
                StartNewGameIfNeeded(next);
                // The player file decides which game was found, and the levels must then agree
                // with it. New scores beside old words fail after a game reset, as do old scores
                // beside new words.
                const bool oldGame = File("_TANGLO.PLA") == before.at("_TANGLO.PLA");
                EXPECT_TRUE(oldGame || File("_TANGLO.PLA") == FreshPlayerFile());
                for (int level = 1; level <= 3; ++level) {
                    const std::string name = "_TANGLO.LV" + std::to_string(level);
                    if (oldGame || !reset.newLevels) {
                        EXPECT_EQ(File(name), before.at(name)) << name;
                    } else {
                        EXPECT_TRUE(IsSeededLevel(level, "01-15-1995")) << name;
                    }
                }
                EXPECT_EQ(Lines("_TANGLO.DAT").at(1), "OLD SYSOP");
                EXPECT_EQ(OtherFiles(gameFiles), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(MaintenanceMenuTest, DoorSysopIsStoredInUpperCaseAndKeptOnAnEmptyAnswer)
{
    const struct
    {
        const char* Typed;
        // Typed text is stored in capitals, Enter alone keeps the old name, and the delete byte
        // takes back a letter: "ann" becomes AN.
        const char* Stored;
    } Cases[] = {
        {"john smith", "JOHN SMITH"}, {"", "OLD SYSOP"}, {"Ann", "ANN"}, {"ann\x7f", "AN"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Typed);
        const FreshVisit fresh(*this);
        ASSERT_TRUE(Maintain("3" + std::string(c.Typed) + "\rQ").has_value());
        EXPECT_EQ(Lines("_TANGLO.DAT"), (std::vector<std::string>{"01-15-1995", c.Stored}));
        // The prompt names the sysop stored before the answer, so it shows OLD SYSOP in every
        // case.
        EXPECT_EQ(CountOf(Sent(), "Current Door SysOp is: OLD SYSOP"), 1);
    }
}

TEST_F(MaintenanceMenuTest, DoorSysopStoredWithControlBytesIsShownAsCharacters)
{
    PutLines("_TANGLO.DAT", {"01-15-1995", "OLD\x1b[2J\x1b[HSYSOP\a"});
    ASSERT_TRUE(Maintain("3\rQ").has_value());
    const std::string sent = Sent();
    // Each of the three control bytes, two escapes and the bell, becomes one question mark; the
    // printable rest of the sequences stays.
    EXPECT_EQ(CountOf(sent, "Current Door SysOp is: OLD?[2J?[HSYSOP?"), 1);
    // SYSOP is part of the search, so a screen clearing sent by the program itself doesn't match.
    EXPECT_EQ(sent.find("\x1b[2J\x1b[HSYSOP"), std::string::npos);
}

TEST_F(MaintenanceMenuTest, HelpIsShownInTheViewerOrAsAListing)
{
    const struct
    {
        const char* GraphicsMode;
        const char* Script;
    } Cases[] = {{"GR", "HXQ"}, {"NG", "H\rQ"}};
    // X leaves the viewer in the first case and Enter ends the listing in the second; Q then quits
    // the menu.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.GraphicsMode);
        const FreshVisit fresh(*this);
        Run.Visit.GraphicsMode = c.GraphicsMode;
        ASSERT_TRUE(Maintain(c.Script).has_value());
        const std::string sent = Sent();
        EXPECT_EQ(CountOf(sent, "Tanglo - Sysop Help File"), 1);
        // Only the words after |1| are searched for, so the test doesn't depend on how the bars
        // are sent.
        EXPECT_EQ(CountOf(sent, "reset the game."), 1);
        EXPECT_EQ(Run.ListingMode, Listing::Nonstop);
    }
}

TEST_F(MaintenanceMenuTest, MissingHelpFileIsARunTimeError)
{
    fake::PutFile(Path("TANGLO-S.HLP"), "");
    DeleteFile(Path("TANGLO-S.HLP"));
    try {
        // Q never asks for help, so the error proves that the program needs the file even for a
        // visit that doesn't open it. Maintain doesn't catch this error, and it reaches the
        // handler below.
        Maintain("Q");
        ADD_FAILURE() << "the menu was shown";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
    }
}

} // namespace
