// The launcher: its screens, the installation checks, the lock reset, the node named by the
// argument, the start of the installer and of the game, and the DORINFO conversion.
#include "launcher/Launcher.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/Failures.h"
#include "platform/ScreenModel.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/crossing/SampleNode.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Row cuts the blanks on the right but keeps those on the left, so the indentation here is part of
// what is compared.
const std::string InstallNeededLine =
    "                  You MUST run the Installation feature (TANGLO /I)";

// What a run of the launcher came to: its exit status, or the program it started.
struct LaunchOutcome
{
    // After a normal return exactly one of the two is set. A test that wants the game started
    // therefore checks Started before it looks inside.
    std::optional<int> ExitStatus;
    std::optional<fake::ProgramStarted> Started;
};

class LauncherTest : public ::testing::Test
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;

    void SetUp() override
    {}

    // Runs the launcher and turns its two normal endings into a value. The fake platform reports
    // the start of a program by throwing ProgramStarted, so that control comes back to the test. A
    // RunTimeError is not caught here: it passes on to the tests that expect one and fails the
    // others.
    static LaunchOutcome Launch(const std::string& commandTail)
    {
        LaunchOutcome outcome;
        try {
            // When a program is started the call does not return, the assignment is skipped and
            // ExitStatus stays unset.
            outcome.ExitStatus = RunLauncher(commandTail);
        } catch (const fake::ProgramStarted& started) {
            outcome.Started = started;
        }
        return outcome;
    }

    // The launcher counts the game as installed when this file holds the game directory. Relative
    // names in these tests end up in the same C:\GAME, as the full names checked further down
    // show.
    static void InstallGame()
    {
        fake::PutFile("_TANGLO.PAT", "C:\\GAME\\\r\n");
    }

    // Writes a node record made from the sample node. Tests that convert a DORINFO file pass type
    // code 16 and the path of the drop file to write; the others keep the defaults.
    static void InstallNode(const std::string& fileName, const std::string& dropFilePath = "",
                            int bbsTypeCode = 1)
    {
        NodeConfig config = SampleNode();
        config.BbsName = "THE BOARD";
        // Without a path the drop file path of the sample node stays in the record.
        if (!dropFilePath.empty()) {
            config.DropFilePath = dropFilePath;
        }
        config.BbsTypeCode = static_cast<std::int16_t>(bbsTypeCode);
        fake::PutFile(fileName, EncodeNodeConfig(config));
    }

    // The text of a screen row, counted from 1, without the blanks that fill it up on the right.
    // On a blank row find_last_not_of gives npos, which plus 1 wraps to 0, so substr returns an
    // empty string.
    static std::string Row(int row)
    {
        std::string text = ScreenRowText(LocalScreen(), row);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Row and column count from 1 as on the screen, while the cells are stored from 0; hence the
    // two subtractions.
    static int ForeAt(int row, int column)
    {
        return LocalScreen()
            .Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
            .Fore;
    }

    // For a notice whose row is not fixed because an earlier run on the same platform has already
    // written to the screen.
    static bool ScreenHolds(const std::string& line)
    {
        for (int row = 1; row <= 25; ++row) {
            if (Row(row) == line) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LauncherTest, EmptyArgumentShowsTheUsageAndWritesNothing)
{
    for (const std::string tail : {"", "   "}) {
        SCOPED_TRACE("'" + tail + "'");
        // Each case needs its own platform: files, screen and keys left by the one before would
        // otherwise change the result.
        const fake::FreshPlatform platform;
        const LaunchOutcome outcome = Launch(tail);
        ASSERT_EQ(outcome.ExitStatus, 0);
        const std::vector<std::string> expected = {
            "",
            "Invalid comand line parameters. Use -",
            "",
            "TANGLO /V           -Displays Current Version",
            "TANGLO /R           -Reset Node Lock Files",
            "TANGLO /L           -Local Mode Operation",
            "TANGLO /I           -Runs Installation Program",
            "TANGLO /I[node#]    -Runs Installation/Loads config for Node#",
            "TANGLO *ANY NAME    -Runs in Local Mode with any name you choose",
            ""};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Blank rows are in the list too, so the vertical layout is checked along with the
            // texts.
            EXPECT_EQ(Row(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
        }
        EXPECT_EQ(ForeAt(2, 1), 15);
        EXPECT_EQ(ForeAt(4, 1), 14);
        EXPECT_EQ(ForeAt(9, 1), 14);
        // Not even the version file may appear, although the runs that start something write it.
        EXPECT_TRUE(fake::FileNames().empty());
    }
}

// The version is shown and nothing in the game directory changes: no version file, no leftover
// temporary removed, also where the directory cannot be written.
TEST_F(LauncherTest, VersionScreenNeedsNoInstallationAndChangesNothing)
{
    const struct
    {
        const char* Name;
        bool Installed;
        const char* WriteNotice;
    } Cases[] = {
        {"no installation", false, ""},
        {"installed, with a leftover temporary", true, ""},
        {"directory not writable", true, "/srv/bbs/tanglo is not writable by user bbs"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        if (c.Installed) {
            InstallGame();
            InstallNode("_TANGLO.C01");
            fake::PutFile("_TANGLO.VER", "v8.10\r\n");
            // A name that a normal start removes from the game directory, as a later test shows.
            // Asking for the version must leave it alone.
            fake::PutFile(".tanglo-Ab12Cd", "half a level file");
        }
        fake::SetDirectoryWriteNotice(c.WriteNotice);
        // Taken after the set-up, so that the files put there by the test itself do not count as
        // changes.
        const std::vector<std::string> before = fake::FileNames();
        std::vector<std::string> changed;
        // The list of names alone would miss a file that is rewritten with other contents; the
        // hook sees each change as it is made.
        fake::BeforeEachFileChange([&](const std::string& path) { changed.push_back(path); });
        const LaunchOutcome outcome = Launch("/v");
        // The hook holds a reference to a vector that ends with this pass of the loop, so it has
        // to be taken off before then.
        fake::BeforeEachFileChange({});
        ASSERT_EQ(outcome.ExitStatus, 0);
        EXPECT_EQ(Row(1), "");
        EXPECT_EQ(Row(2), "Door Name: Tanglo");
        EXPECT_EQ(Row(3), "Version  : v8.20");
        EXPECT_EQ(ForeAt(2, 1), 14);
        // Both labels are eleven characters long, so the value begins in column 12, in a brighter
        // colour than its label.
        EXPECT_EQ(ForeAt(2, 12), 15);
        EXPECT_EQ(ForeAt(3, 1), 14);
        EXPECT_EQ(ForeAt(3, 12), 15);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(changed.empty()) << changed.front();
        EXPECT_EQ(fake::FileNames(), before);
    }
}

// Every start writes the version file, and the disk has something to do only when the file does
// not hold the version already.
TEST_F(LauncherTest, StartWritesTheVersionFileOnlyWhenItDiffers)
{
    const struct
    {
        const char* Name;
        // No value means that the file does not exist, which is a different case from an empty
        // file.
        std::optional<std::string> Before;
        bool Written;
    } Cases[] = {
        {"missing", std::nullopt, true},
        {"the same", "v8.20\r\n", false},
        {"another version", "v8.10\r\n", true},
        {"no line end", "v8.20", true},
        {"a line more", "v8.20\r\nv8.20\r\n", true},
        {"empty", "", true},
    };
    for (const auto& c : Cases) {
        // One argument for each way on from here: the game, the reset and the installer.
        for (const char* argument : {"_TANGLO.C01", "/R", "/I3"}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + argument);
            const fake::FreshPlatform platform;
            InstallGame();
            InstallNode("_TANGLO.C01");
            // The comparison covers the whole contents. "v8.20" without its CR LF, or the right
            // line written twice, counts as different and is replaced.
            if (c.Before) {
                fake::PutFile("_TANGLO.VER", *c.Before);
            }
            bool written = false;
            fake::BeforeEachFileChange([&](const std::string& path) {
                // The flag is latched with ||, because changes to other files follow in the same
                // run and would otherwise set it back. The hook gets the full path, not the short
                // name that the launcher was set up with.
                written = written || path == "C:\\GAME\\_TANGLO.VER";
            });
            // The outcome does not matter here: with /R the launcher returns, and with the other
            // two it starts a program.
            Launch(argument);
            fake::BeforeEachFileChange({});
            EXPECT_EQ(written, c.Written);
            // Whether or not it was written, the file holds the current version in the end.
            EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
        }
    }
}

// Reset, local mode, a free name and an unknown switch all get the same notice as a node argument:
// the check for the game directory comes before the argument is acted on. Each is tried with the
// file absent and with it empty, which makes fourteen runs.
TEST_F(LauncherTest, WithoutGameDirectoryFileEveryRunAsksForTheInstallation)
{
    for (const std::string argument :
         {"_TANGLO.C01", "^TANGLO.C03", "/R", "/L", "*JOHN DOE", "FOO", "/X"}) {
        for (const bool emptyFile : {false, true}) {
            SCOPED_TRACE(argument + (emptyFile ? " with an empty _TANGLO.PAT" : ""));
            const fake::FreshPlatform platform;
            // The nodes are installed, so nothing but the game directory can be the reason for the
            // notice.
            InstallNode("_TANGLO.C01");
            InstallNode("_TANGLO.C03");
            if (emptyFile) {
                fake::PutFile("_TANGLO.PAT", "");
            }
            const LaunchOutcome outcome = Launch(argument);
            EXPECT_EQ(outcome.ExitStatus, 0);
            EXPECT_FALSE(outcome.Started.has_value());
            EXPECT_EQ(Row(3), InstallNeededLine);
            // Column 19 is where the text of the notice begins after its indentation.
            EXPECT_EQ(ForeAt(3, 19), 12);
            // An empty file is not merely ignored, it is removed, so both variants end in the same
            // state.
            EXPECT_FALSE(fake::GetFile("_TANGLO.PAT").has_value());
            // This file goes with the start of the game, so its absence shows that the launcher
            // stopped before that step.
            EXPECT_FALSE(fake::GetFile("_TANGLO.POS").has_value());
        }
    }
}

// A file of one byte is handled like one that is not there. A longer file that is no valid record
// takes another path, the upgrade screen, as the test with 300 blanks shows.
TEST_F(LauncherTest, MissingOrTinyNodeFileAsksForTheInstallationAndIsRemoved)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> NodeFile;
    } Cases[] = {{"missing", std::nullopt}, {"empty", ""}, {"one byte", "X"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        if (c.NodeFile) {
            fake::PutFile("_TANGLO.C04", *c.NodeFile);
        }
        const LaunchOutcome outcome = Launch("_TANGLO.C04");
        EXPECT_EQ(outcome.ExitStatus, 0);
        EXPECT_EQ(Row(3), InstallNeededLine);
        // The notice also shows the node number in two digits, taken from the argument since there
        // is no record to read it from.
        EXPECT_EQ(Row(6), "04");
        EXPECT_FALSE(fake::GetFile("_TANGLO.C04").has_value());
        // Only the node file goes. Removing the game directory file as well would make every other
        // node look uninstalled.
        EXPECT_TRUE(fake::GetFile("_TANGLO.PAT").has_value());
    }
}

// Nothing is installed on the fixture's platform, so the run ends in the installation notice and
// its pause.
TEST_F(LauncherTest, NoticePauseLastsFourSecondsUnlessAKeyIsPressed)
{
    const double start = TimeOfDay();
    Launch("_TANGLO.C01");
    // The difference has to be 4 seconds exactly, so the run may spend no time on anything but the
    // pause.
    EXPECT_DOUBLE_EQ(TimeOfDay() - start, 4);

    {
        const fake::FreshPlatform platform;
        // The key is waiting before the launcher starts, so the pause must end at once and cost no
        // time.
        fake::PressLocalKey("x");
        const double again = TimeOfDay();
        Launch("_TANGLO.C01");
        EXPECT_DOUBLE_EQ(TimeOfDay() - again, 0);
        // A key left in the buffer would be taken as the first input of whatever reads the
        // keyboard next.
        EXPECT_EQ(ReadLocalKey(), "") << "the key that ends the pause is taken";
    }
}

// The same argument is launched twice on one platform. The first run finds a file that it cannot
// use, shows the upgrade screen and removes the file; the second finds none and asks for the
// installation like any node that was never set up.
TEST_F(LauncherTest, NodeFileOfAnOlderVersionIsRemovedWithTheUpgradeScreen)
{
    InstallGame();
    // Long enough not to pass for an empty file, but not a node record that this version accepts.
    fake::PutFile("_TANGLO.C02", std::string(300, ' '));
    const LaunchOutcome first = Launch("_TANGLO.C02");
    EXPECT_EQ(first.ExitStatus, 0);
    EXPECT_FALSE(first.Started.has_value());
    EXPECT_FALSE(fake::GetFile("_TANGLO.C02").has_value());
    const std::vector<std::string> expected = {
        "", "", "               Call Brindlecote Software for information on",
        "                      installing this version of Tanglo"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Row(static_cast<int>(i) + 1), expected[i]);
    }
    EXPECT_EQ(ForeAt(3, 16), 12);
    EXPECT_EQ(ForeAt(5, 15), 15);
    EXPECT_EQ(Row(6), "");
    EXPECT_EQ(Row(7), "               or read the following files contained in this .ZIP");
    EXPECT_EQ(ForeAt(7, 16), 10);
    EXPECT_EQ(Row(8), "                                  README.1ST");
    EXPECT_EQ(Row(9), "                                  UPGRADE.TXT");

    // No fresh platform in between: the file removed by the first run is what makes the second one
    // differ.
    const LaunchOutcome second = Launch("_TANGLO.C02");
    EXPECT_EQ(second.ExitStatus, 0);
    // The screen still belongs to the same platform as the first run, so the notice is searched
    // for in all 25 rows instead of being expected in row 3.
    EXPECT_TRUE(ScreenHolds(InstallNeededLine));
}

TEST_F(LauncherTest, ResetClearsTheGameLockOnceNodeOneIsInstalled)
{
    // The reset reports success also when there was no lock to clear.
    for (const bool lockHeld : {true, false}) {
        SCOPED_TRACE(lockHeld ? "lock held" : "no lock");
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C01");
        if (lockHeld) {
            fake::PutFile("_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
        }
        const LaunchOutcome outcome = Launch("/r");
        EXPECT_EQ(outcome.ExitStatus, 0);
        EXPECT_FALSE(outcome.Started.has_value());
        EXPECT_FALSE(fake::GetFile("_TANGLO.XYZ").has_value());
        EXPECT_EQ(Row(1), "All Node Lock Files have been cleared!");
        EXPECT_EQ(ForeAt(1, 1), 12);
        EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
    }

    // The counterpart, without a node 1: the reset asks for the installation and the lock must
    // survive, since a refused command may not have half of its effect.
    const fake::FreshPlatform platform;
    InstallGame();
    fake::PutFile("_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
    Launch("/R");
    EXPECT_EQ(Row(3), InstallNeededLine);
    EXPECT_TRUE(fake::GetFile("_TANGLO.XYZ").has_value());
}

// The number is filled up to two digits and letters become capitals, so C3 and c07 name C03 and
// C07. Blanks in front are skipped, and "_5" is a short form. An argument that names no node, such
// as FOO, plays node 1. The local forms use node 1 too, but hand on the argument itself in
// capitals.
TEST_F(LauncherTest, ArgumentNamesTheNodeThatIsPlayed)
{
    const struct
    {
        const char* Argument;
        const char* NodeFile; // installed, and passed on as StartParam unless said otherwise
        const char* StartParam;
    } Cases[] = {
        {"_TANGLO.C01", "_TANGLO.C01", "_TANGLO.C01"},
        {"_TANGLO.C3", "_TANGLO.C03", "_TANGLO.C03"},
        {"_tanglo.c07", "_TANGLO.C07", "_TANGLO.C07"},
        {"  _TANGLO.C42", "_TANGLO.C42", "_TANGLO.C42"},
        {"_5", "_TANGLO.C05", "_TANGLO.C05"},
        {"FOO", "_TANGLO.C01", "_TANGLO.C01"},
        {"_TANGLO.C12/../x", "_TANGLO.C12", "_TANGLO.C12"},
        {"/L", "_TANGLO.C01", "/L"},
        {"*john doe", "_TANGLO.C01", "*JOHN DOE"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Argument);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode(c.NodeFile);
        const LaunchOutcome outcome = Launch(c.Argument);
        ASSERT_TRUE(outcome.Started.has_value());
        EXPECT_EQ(outcome.Started->Program, "TANGLO-M.OVL");
        // The game gets two arguments, "0" and the StartParam.
        EXPECT_EQ(outcome.Started->Arguments, (std::vector<std::string>{"0", c.StartParam}));
        // The file repeats the two arguments, one to a line, so both have to be changed together.
        EXPECT_EQ(fake::GetFile("_TANGLO.POS"), "0\r\n" + std::string(c.StartParam) + "\r\n");
        EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
        // The four are the game directory file, the node file, the version file and _TANGLO.POS.
        EXPECT_EQ(fake::FileNames().size(), 4u) << "nothing but the game's files is touched";
    }
}

// Only the number after ".C" is taken from the argument. Here node 12 is not installed, so the run
// ends in the notice, and the exact list of files shows that the rest of the argument led nowhere.
TEST_F(LauncherTest, NodeNameWithAPathInItNamesNoOtherFile)
{
    InstallGame();
    const LaunchOutcome outcome = Launch("_TANGLO.C12/../x");
    EXPECT_EQ(outcome.ExitStatus, 0);
    EXPECT_EQ(Row(6), "12");
    EXPECT_EQ(fake::FileNames(),
              (std::vector<std::string>{"C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\_TANGLO.VER"}));
}

// The node to edit goes to the installer in TANGLOSU.DAT and not as an argument. Plain /I removes
// the file, so that an earlier choice does not linger. Digits are written as typed, "3" or "03".
// With /I0 and /IX, which name no node, the file stays as it was, whether present or absent.
TEST_F(LauncherTest, InstallerFormsStartTheInstallerWithTheNodeToEdit)
{
    const struct
    {
        const char* Argument;
        bool FileBefore;
        std::optional<std::string> FileAfter;
    } Cases[] = {
        {"/I", true, std::nullopt}, {"/I", false, std::nullopt}, {"/i", true, std::nullopt},
        {"/I0", true, "7\r\n"},     {"/IX", true, "7\r\n"},      {"/IX", false, std::nullopt},
        {"/I3", false, "3\r\n"},    {"/I03", true, "03\r\n"},    {"/i12", false, "12\r\n"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Argument) + (c.FileBefore ? " with TANGLOSU.DAT" : ""));
        // The game is left uninstalled on purpose: the installer must start on an empty platform,
        // or nobody could install the first time.
        const fake::FreshPlatform platform;
        if (c.FileBefore) {
            fake::PutFile("TANGLOSU.DAT", "7\r\n");
        }
        const LaunchOutcome outcome = Launch(c.Argument);
        ASSERT_TRUE(outcome.Started.has_value());
        EXPECT_EQ(outcome.Started->Program, "TANGLOSU.OVL");
        EXPECT_TRUE(outcome.Started->Arguments.empty());
        // An unset value here means that the file must not exist, which is compared the same way
        // as its contents.
        EXPECT_EQ(fake::GetFile("TANGLOSU.DAT"), c.FileAfter);
        EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
    }
}

// What the launcher writes serves the visit or the command that it starts, and so never waits
// for the disk.
TEST_F(LauncherTest, FilesOfAStartServeOneVisit)
{
    const struct
    {
        const char* Argument;
        // The reset writes nothing new but does change _TANGLO.XYZ, so that change is held to the
        // same rule as the files that are written.
        std::vector<std::string> Files;
    } Cases[] = {
        {"_TANGLO.C01", {"_TANGLO.VER", "_TANGLO.POS"}},
        {"/R", {"_TANGLO.VER", "_TANGLO.XYZ"}},
        {"/I3", {"_TANGLO.VER", "TANGLOSU.DAT"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Argument);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C01");
        // For /R the launcher returns and for the other two it starts a program; the test asks
        // merely how the files were written.
        Launch(c.Argument);
        for (const std::string& file : c.Files) {
            EXPECT_EQ(fake::LifeOfLastWrite(file), FileLife::OneVisit) << file;
        }
    }
}

// A game directory that the BBS's user cannot write stops every run that would write there,
// with one line on the console that says why; nothing is written and no program started.
TEST_F(LauncherTest, GameDirectoryThatCannotBeWrittenStopsWithTheReason)
{
    // With "TANGLO: " in front the message is 81 characters long, one more than a row holds. Its
    // last letter falls on row 2, which is why the two rows are joined for the comparison.
    const std::string notice = "/srv/bbs/tanglo is not writable by user bbs: chown -R bbs "
                               "/srv/bbs/tanglo";
    for (const char* argument : {"_TANGLO.C01", "/R", "/I", "*JOHN"}) {
        SCOPED_TRACE(argument);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C01");
        // A held lock gives /R something to clear, so an unchanged list of files shows that the
        // reset held back as well.
        fake::PutFile("_TANGLO.XYZ", "ANN\r\n2\r\n");
        const std::vector<std::string> before = fake::FileNames();
        fake::SetDirectoryWriteNotice(notice);
        const LaunchOutcome outcome = Launch(argument);
        // The status differs from the 0 of the installation notices, so a caller can tell this
        // failure from them.
        EXPECT_EQ(outcome.ExitStatus, 2);
        EXPECT_FALSE(outcome.Started);
        // One line, which the 80 columns of the console wrap.
        EXPECT_EQ(Row(1) + Row(2), "TANGLO: " + notice);
        EXPECT_EQ(fake::FileNames(), before);
    }
}

TEST_F(LauncherTest, StartRemovesTheTemporariesLeftInTheGameDirectory)
{
    // The clean-up belongs to the start as such and not to the game: the reset and the installer
    // do it too.
    for (const std::string argument : {"_TANGLO.C01", "/R", "/I"}) {
        SCOPED_TRACE(argument);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C01");
        // The three names mark the limits. The first is a temporary in the game directory and
        // goes. The second shares just the prefix and stays. The third has the very same name but
        // lies in another directory, which the launcher must not clean.
        fake::PutFile(".tanglo-Ab12Cd", "half a level file");
        fake::PutFile(".tanglo-notes", "the sysop's own");
        fake::PutFile("C:\\BBS\\.tanglo-Ab12Cd", "another directory's");
        Launch(argument);
        EXPECT_FALSE(fake::GetFile(".tanglo-Ab12Cd").has_value());
        EXPECT_TRUE(fake::GetFile(".tanglo-notes").has_value());
        EXPECT_TRUE(fake::GetFile("C:\\BBS\\.tanglo-Ab12Cd").has_value());
    }
}

// A DORINFO node: its record names the DOOR0<d>.SYS to write, beside which the BBS left the
// DORINFO file.
class DorinfoTest : public LauncherTest
{
  protected:
    // The fields that tests may vary, with defaults that make a valid file: Dorinfo{} can be
    // converted as it is. The second sysop name and the line after the rate are fixed in
    // DorinfoBytes.
    struct Dorinfo
    {
        std::string BbsName = "THE BOARD";
        std::string SysopFirst = "SAM";
        std::string Port = "COM2";
        std::string RateLine = "2400 BAUD,N,8,1";
        std::string CallerFirst = "JOHN";
        std::string CallerLast = "DOE";
        std::string Location = "SPRINGFIELD, IL";
        std::string Graphics = "1";
        std::string Security = "50";
        std::string Minutes = "45";
    };

    static std::string DorinfoBytes(const Dorinfo& d)
    {
        // The order is the format: the lines carry no labels and are read by their place, so a
        // swapped pair would give a file that still converts, but wrongly.
        const std::vector<std::string> lines = {
            d.BbsName,     d.SysopFirst, "SYSOP",    d.Port,     d.RateLine, "0",
            d.CallerFirst, d.CallerLast, d.Location, d.Graphics, d.Security, d.Minutes};
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        return bytes;
    }

    // The 60 lines, numbered from 1, with those named set.
    static std::string DoorSysBytes(const std::vector<std::pair<int, std::string>>& set)
    {
        // One element more than the file has lines, so that the line number can serve as the
        // index. Element 0 is never written out.
        std::vector<std::string> lines(61);
        for (const auto& [number, text] : set) {
            lines[static_cast<std::size_t>(number)] = text;
        }
        std::string bytes;
        for (std::size_t i = 1; i <= 60; ++i) {
            bytes += lines[i] + "\r\n";
        }
        return bytes;
    }
};

// The conversion itself, line by line and as each host writes the file, is DropFilesTest's:
// here the launcher finds the DORINFO file beside the node's drop file, writes the 60 lines there
// for this one visit and starts the game with the node.
TEST_F(DorinfoTest, DorinfoFileBecomesTheSixtyLineDropFile)
{
    InstallGame();
    // The record holds the path of the file to be written, not of the one to be read. The launcher
    // takes the directory from it and looks there for the DORINFO name of node 3.
    InstallNode("_TANGLO.C03", "C:\\BBS\\NODE3\\DOOR03.SYS", 16);
    fake::PutFile("C:\\BBS\\NODE3\\DORINFO3.DEF", DorinfoBytes(Dorinfo{}));
    const LaunchOutcome outcome = Launch("^TANGLO.C03");
    ASSERT_TRUE(outcome.Started.has_value());
    // The "^" of the argument has become "_": the game is given the real name of the node file.
    EXPECT_EQ(outcome.Started->Arguments, (std::vector<std::string>{"0", "_TANGLO.C03"}));
    EXPECT_EQ(fake::GetFile("C:\\BBS\\NODE3\\DOOR03.SYS"), DoorSysBytes({{1, "COM2:"},
                                                                         {2, "2400"},
                                                                         {3, "8"},
                                                                         {4, "3"},
                                                                         {10, "JOHN DOE"},
                                                                         {11, "SPRINGFIELD, IL"},
                                                                         {14, "THE BOARD"},
                                                                         {15, "50"},
                                                                         {18, "2700"},
                                                                         {19, "45"},
                                                                         {20, "GR"},
                                                                         {21, "24"},
                                                                         {35, "SAM"}}));
    EXPECT_EQ(fake::LifeOfLastWrite("C:\\BBS\\NODE3\\DOOR03.SYS"), FileLife::OneVisit);
}

TEST_F(DorinfoTest, MissingOrShortDorinfoFileStopsTheLauncher)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> File;
        int Number;
    } Cases[] = {{"missing", std::nullopt, 53},
                 {"eight lines", DorinfoBytes(Dorinfo{}).substr(0, 60), 62}};
    // The first 60 bytes of the default file end exactly after the caller's last name, so eight
    // whole lines are left. The error is thus about the number of lines and not about a broken
    // one.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C03", "C:\\BBS\\DOOR03.SYS", 16);
        if (c.File) {
            fake::PutFile("C:\\BBS\\DORINFO3.DEF", *c.File);
        }
        try {
            // The error comes through Launch, which catches only the start of a program.
            Launch("^TANGLO.C03");
            ADD_FAILURE() << "the launcher went on";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
        }
        // The conversion has to fail before its target is opened and before _TANGLO.POS is
        // written; a partial drop file would be taken for a real one.
        EXPECT_FALSE(fake::GetFile("C:\\BBS\\DOOR03.SYS").has_value());
        EXPECT_FALSE(fake::GetFile("_TANGLO.POS").has_value());
    }
}

// With no directory in the stored path the DORINFO name is used as it stands, so both the file
// read and the file written lie in the current directory, C:\GAME.
TEST_F(DorinfoTest, DropFilePathWithoutDirectoryReadsTheCurrentDirectory)
{
    InstallGame();
    InstallNode("_TANGLO.C03", "DOOR03.SYS", 16);
    fake::PutFile("DORINFO3.DEF", DorinfoBytes(Dorinfo{}));
    const LaunchOutcome outcome = Launch("^TANGLO.C03");
    ASSERT_TRUE(outcome.Started.has_value());
    EXPECT_TRUE(fake::GetFile("C:\\GAME\\DOOR03.SYS").has_value());
}

// The drop file of a visit given on the command line, DOOR32.SYS, and the DORINFO names of
// multi-node software.
class DropFileTest : public DorinfoTest
{
  protected:
    // A whole DOOR32.SYS of eleven lines in which only the line type and the handle vary. The
    // alias is Johnny and the node is 3, and the line ends are CR LF.
    static std::string Door32Bytes(const std::string& lineType, const std::string& handle)
    {
        return lineType + "\r\n" + handle +
               "\r\n38400\r\nMystic BBS v1.12 A48\r\n1\r\nJohn "
               "Doe\r\nJohnny\r\n50\r\n59\r\n1\r\n3\r\n";
    }

    // The StartParam that the game was started with, or "" when it was not started.
    static std::string StartParamOf(const LaunchOutcome& outcome)
    {
        if (!outcome.Started || outcome.Started->Arguments.size() != 2) {
            return "";
        }
        // These two checks run for each test that asks for the StartParam, so a start with the
        // wrong program or a _TANGLO.POS that disagrees with the arguments fails there too. They
        // must be EXPECT: a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(outcome.Started->Program, "TANGLO-M.OVL");
        EXPECT_EQ(fake::GetFile("_TANGLO.POS"), "0\r\n" + outcome.Started->Arguments[1] + "\r\n");
        return outcome.Started->Arguments[1];
    }

    // Line n (from 1) of a written drop file.
    static std::string DropLine(const std::string& path, std::size_t n)
    {
        const std::string bytes = fake::GetFile(path).value_or("");
        std::size_t at = 0;
        for (std::size_t i = 1; i < n && at != std::string::npos; ++i) {
            at = bytes.find("\r\n", at);
            at = at == std::string::npos ? at : at + 2;
        }
        return at == std::string::npos || at >= bytes.size()
                   ? "<none>"
                   : bytes.substr(at, bytes.find("\r\n", at) - at);
    }
};

// The node name is brought into its standard form, but the path keeps its letters as typed, since
// they may matter to the file system. Blanks around the path are cut and those inside it are kept,
// so "/bbs/node 3/door.sys" stays one path. With "*" the whole tail is the name and becomes
// capitals.
TEST_F(DropFileTest, SecondWordIsTheDropFileOfTheVisit)
{
    const struct
    {
        const char* Tail;
        const char* NodeFile; // installed
        const char* StartParam;
    } Cases[] = {
        {"_TANGLO.C03 /bbs/node3/door.sys", "_TANGLO.C03", "_TANGLO.C03 /bbs/node3/door.sys"},
        {"_tanglo.c03 /BBS/Node3/Door.Sys", "_TANGLO.C03", "_TANGLO.C03 /BBS/Node3/Door.Sys"},
        {"  _TANGLO.C3   /bbs/node 3/door.sys  ", "_TANGLO.C03",
         "_TANGLO.C03 /bbs/node 3/door.sys"},
        {"_5 C:\\BBS\\NODE3\\DOOR.SYS", "_TANGLO.C05", "_TANGLO.C05 C:\\BBS\\NODE3\\DOOR.SYS"},
        // The node number after blanks names the node, as it always did.
        {"_TANGLO.C 3", "_TANGLO.C03", "_TANGLO.C03"},
        {"_TANGLO.C03 ", "_TANGLO.C03", "_TANGLO.C03"},
        // Only the node forms take a drop file.
        {"FOO /bbs/node3/door.sys", "_TANGLO.C01", "_TANGLO.C01"},
        {"*JOHN /bbs/node3/door.sys", "_TANGLO.C01", "*JOHN /BBS/NODE3/DOOR.SYS"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Tail);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode(c.NodeFile);
        // Both files must exist, because a drop file named on the command line that is missing
        // stops the launcher with error 53.
        fake::PutFile("/bbs/node3/door.sys", "COM1:\r\n");
        fake::PutFile("/bbs/node 3/door.sys", "COM1:\r\n");
        EXPECT_EQ(StartParamOf(Launch(c.Tail)), c.StartParam);
    }
}

TEST_F(DropFileTest, ConvertedDropFilesOfTheVisitGoIntoTheGameDirectory)
{
    const struct
    {
        const char* Tail;
        const char* FilePath;
        std::string Bytes;
        const char* CallerName; // line 10 of DOOR03.SYS
        // A DOOR32.SYS is named to the game, which reads it converted and finds CHAIN.TXT
        // beside it.
        const char* StartParam;
    } Cases[] = {
        {"^TANGLO.C03 /bbs/node3/dorinfo1.def", "/bbs/node3/dorinfo1.def", DorinfoBytes(Dorinfo{}),
         "JOHN DOE", "_TANGLO.C03 DOOR03.SYS"},
        {"_TANGLO.C03 /bbs/node3/door32.sys", "/bbs/node3/door32.sys", Door32Bytes("2", "5"),
         "Johnny", "_TANGLO.C03 /bbs/node3/door32.sys"},
        {"^TANGLO.C03 /bbs/node3/DOOR32.SYS", "/bbs/node3/door32.sys", Door32Bytes("0", "0"),
         "Johnny", "_TANGLO.C03 /bbs/node3/DOOR32.SYS"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Tail);
        const fake::FreshPlatform platform;
        InstallGame();
        // The stored path points to a directory other than the game's. A conversion that went
        // there would be noticed by the last check of the loop.
        InstallNode("_TANGLO.C03", "C:\\BBS\\NODE3\\DOOR03.SYS", 16);
        // In the third case the file is stored in small letters and named in capitals, so it must
        // be found regardless of case while the StartParam keeps the capitals.
        fake::PutFile(c.FilePath, c.Bytes);
        EXPECT_EQ(StartParamOf(Launch(c.Tail)), c.StartParam);
        // The two formats bring different names: the DORINFO file gives first and last name,
        // DOOR32.SYS gives the alias.
        EXPECT_EQ(DropLine("C:\\GAME\\DOOR03.SYS", 10), c.CallerName);
        EXPECT_EQ(DropLine("C:\\GAME\\DOOR03.SYS", 61), "<none>") << "60 lines";
        EXPECT_EQ(fake::GetFile(c.FilePath), c.Bytes) << "the BBS's file stays as it was";
        EXPECT_FALSE(fake::GetFile("C:\\BBS\\NODE3\\DOOR03.SYS").has_value());
    }
}

TEST_F(DropFileTest, MissingShortOrMalformedDropFileStopsBeforeAnythingIsWritten)
{
    const struct
    {
        const char* Name;
        const char* Tail;
        // The short case is cut after 30 bytes, inside the fourth line, so there are four lines
        // instead of eleven. The malformed case has all its lines but a word where the line type
        // belongs.
        std::optional<std::string> Door32; // at /bbs/door32.sys
        int Number;
        // A file that cannot be found is reported by its full path in capitals, one that was found
        // but cannot be used by the path as typed.
        const char* File;
    } Cases[] = {
        {"missing DOOR.SYS", "_TANGLO.C03 /bbs/missing/door.sys", std::nullopt, 53,
         "C:\\BBS\\MISSING\\DOOR.SYS"},
        {"missing DORINFO file", "^TANGLO.C03 /bbs/dorinfo3.def", std::nullopt, 53,
         "C:\\BBS\\DORINFO3.DEF"},
        {"missing DOOR32.SYS", "_TANGLO.C03 /bbs/door32.sys", std::nullopt, 53,
         "C:\\BBS\\DOOR32.SYS"},
        {"short DOOR32.SYS", "_TANGLO.C03 /bbs/door32.sys", Door32Bytes("2", "5").substr(0, 30), 62,
         "/bbs/door32.sys"},
        {"malformed DOOR32.SYS", "_TANGLO.C03 /bbs/door32.sys", Door32Bytes("telnet", "5"), 13,
         "/bbs/door32.sys"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C03", "C:\\BBS\\NODE3\\DOOR03.SYS", 16);
        // Handle 5 is made usable, so that TANGLO_COM1 staying unset at the end is due to the stop
        // and not to the lack of a socket.
        fake::InheritSocket(5);
        if (c.Door32) {
            fake::PutFile("/bbs/door32.sys", *c.Door32);
        }
        // Counted after the DOOR32.SYS is in place, so that the difference is the work of the
        // launcher alone.
        const std::vector<std::string> before = fake::FileNames();
        try {
            Launch(c.Tail);
            ADD_FAILURE() << "the launcher went on";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
            EXPECT_EQ(error.File, c.File);
        }
        const std::vector<std::string> written = fake::FileNames();
        EXPECT_EQ(written.size(), before.size() + 1) << "nothing but _TANGLO.VER";
        EXPECT_TRUE(fake::GetFile("_TANGLO.VER").has_value());
        // The caller's line must be chosen after the file has been checked; otherwise a run that
        // stops would leave the variable set.
        EXPECT_FALSE(EnvironmentValue("TANGLO_COM1").has_value());
    }
}

// The launcher sets TANGLO_COM1 in one case only: the variable is unset, the line type is telnet,
// the handle is an inherited socket and standard input is no relay. Handle 5 then gives
// "telnet:5". A preset value is left as it is and also turns a local record into COM1:, because
// the line is then given by the variable.
TEST_F(DropFileTest, Door32ChoosesTheCallersLineUnlessTangloCom1IsSet)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> Preset; // TANGLO_COM1 before
        const char* LineType;
        const char* Handle;
        bool SocketInherited;
        bool StdinRelay;                   // a terminal or a pipe
        const char* Port;                  // DOOR.SYS line 1
        std::optional<std::string> Chosen; // TANGLO_COM1 after
    } Cases[] = {
        {"local", std::nullopt, "0", "-1", false, false, "COM0:", std::nullopt},
        {"serial: the node's COM1", std::nullopt, "1", "3", false, false, "COM1:", std::nullopt},
        {"telnet on the handed-over socket", std::nullopt, "2", "5", true, false,
         "COM1:", "telnet:5"},
        {"telnet relayed on standard input by the BBS", std::nullopt, "2", "5", true, true,
         "COM1:", std::nullopt},
        {"telnet without a handle", std::nullopt, "2", "-1", false, false, "COM1:", std::nullopt},
        {"a handle that is no socket", std::nullopt, "2", "7", false, false, "COM1:", std::nullopt},
        {"TANGLO_COM1 wins over local", "/dev/ttyS0", "0", "0", false, false,
         "COM1:", "/dev/ttyS0"},
        {"TANGLO_COM1 wins over telnet", "stdio", "2", "5", true, false, "COM1:", "stdio"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C03");
        // Passing no value clears the variable, so a setting in the environment of the test run
        // cannot leak into a case.
        fake::SetEnvironment("TANGLO_COM1", c.Preset);
        if (c.SocketInherited) {
            // The socket gets the handle that the drop file names. Where it is not inherited, the
            // number in the file refers to nothing and must not be used.
            fake::InheritSocket(std::stol(c.Handle));
        }
        fake::SetRelayOnStdin(c.StdinRelay);
        fake::PutFile("/bbs/door32.sys", Door32Bytes(c.LineType, c.Handle));
        // The StartParam is the same in all cases: the choice of the line reaches the game through
        // the variable and the port, not through its arguments.
        EXPECT_EQ(StartParamOf(Launch("_TANGLO.C03 /bbs/door32.sys")),
                  "_TANGLO.C03 /bbs/door32.sys");
        EXPECT_EQ(DropLine("C:\\GAME\\DOOR03.SYS", 1), c.Port);
        EXPECT_EQ(EnvironmentValue("TANGLO_COM1"), c.Chosen);
    }
}

// No path is given on the command line here. The launcher goes by the stored one and looks for
// DOOR32.SYS beside it only if the DOOR.SYS is not there. When it takes DOOR32.SYS it adds the
// path to the StartParam, since the game could not know it from the record.
TEST_F(DropFileTest, Door32WhereTheNodeExpectsItsDropFile)
{
    const struct
    {
        const char* Name;
        const char* StoredPath;
        bool DoorSysThere;
        bool Door32There;
        // If neither file exists the launcher still starts the game, unlike with a missing file
        // named on the command line, which stops it.
        const char* StartParam;
    } Cases[] = {
        {"the stored path names DOOR32.SYS", "C:\\BBS\\NODE3\\DOOR32.SYS", false, true,
         "_TANGLO.C03 C:\\BBS\\NODE3\\DOOR32.SYS"},
        {"DOOR32.SYS in place of a missing DOOR.SYS", "C:\\BBS\\NODE3\\DOOR.SYS", false, true,
         "_TANGLO.C03 C:\\BBS\\NODE3\\DOOR32.SYS"},
        {"DOOR.SYS first", "C:\\BBS\\NODE3\\DOOR.SYS", true, true, "_TANGLO.C03"},
        {"neither: the game reports the missing DOOR.SYS", "C:\\BBS\\NODE3\\DOOR.SYS", false, false,
         "_TANGLO.C03"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        InstallNode("_TANGLO.C03", c.StoredPath);
        if (c.DoorSysThere) {
            fake::PutFile("C:\\BBS\\NODE3\\DOOR.SYS", "COM1:\r\n");
        }
        if (c.Door32There) {
            // Stored in small letters although the StartParam expects capitals: the path handed on
            // is built from the stored one and not from the name found on the disk.
            fake::PutFile("C:\\BBS\\NODE3\\door32.sys", Door32Bytes("0", "0"));
        }
        EXPECT_EQ(StartParamOf(Launch("_TANGLO.C03")), c.StartParam);
    }
}

// Each case leaves out some of the names so that the order shows. For node 12 it is DORINFO2,
// DORINFOC, DORINFOB and DORINFO1: with B and C present, C is read.
TEST_F(DropFileTest, DorinfoNamesOfMultiNodeSoftwareAreTriedInTurn)
{
    const struct
    {
        const char* Name;
        const char* Argument;
        std::vector<std::string> Present; // in the drop directory C:\BBS
        const char* Read;                 // the BBS name of the file read, or nullptr
    } Cases[] = {
        {"the node's own digit first",
         "^TANGLO.C02",
         {"DORINFO2.DEF", "DORINFO1.DEF"},
         "DORINFO2.DEF"},
        {"DORINFO1.DEF for every node", "^TANGLO.C02", {"dorinfo1.def"}, "dorinfo1.def"},
        {"hexadecimal past node 9",
         "^TANGLO.C10",
         {"DORINFOA.DEF", "DORINFO1.DEF"},
         "DORINFOA.DEF"},
        {"the digit 0 of node 10 before its letter",
         "^TANGLO.C10",
         {"DORINFO0.DEF", "DORINFOA.DEF"},
         "DORINFO0.DEF"},
        {"hexadecimal before the letters",
         "^TANGLO.C12",
         {"DORINFOB.DEF", "DORINFOC.DEF"},
         "DORINFOC.DEF"},
        {"a letter from node 11 on",
         "^TANGLO.C12",
         {"dorinfob.def", "DORINFO1.DEF"},
         "dorinfob.def"},
        {"none of them", "^TANGLO.C12", {"DORINFO3.DEF"}, nullptr},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshPlatform platform;
        InstallGame();
        // "^TANGLO.C" is nine characters long, so substr(9) leaves the two digits of the node.
        const std::string nodeFile = "_TANGLO.C" + std::string(c.Argument).substr(9);
        // substr(10) leaves only the last digit of the node, so node 12 writes DOOR02.SYS and node
        // 10 writes DOOR00.SYS.
        InstallNode(nodeFile, "C:\\BBS\\DOOR0" + nodeFile.substr(10) + ".SYS", 16);
        for (const std::string& name : c.Present) {
            Dorinfo input;
            input.BbsName = name;
            fake::PutFile("C:\\BBS\\" + name, DorinfoBytes(input));
        }
        if (c.Read == nullptr) {
            try {
                Launch(c.Argument);
                ADD_FAILURE() << "the launcher went on";
            } catch (const RunTimeError& error) {
                EXPECT_EQ(error.Number, 53);
                // The error names the first file that was tried, and its reason lists the others
                // in the order of the search.
                EXPECT_EQ(error.File, "C:\\BBS\\DORINFO2.DEF");
                EXPECT_NE(error.Reason.find("nor DORINFOC.DEF, DORINFOB.DEF or DORINFO1.DEF"),
                          std::string::npos)
                    << error.Reason;
            }
            // No game was started and no drop file written, so the checks below do not apply to
            // this case.
            continue;
        }
        EXPECT_EQ(StartParamOf(Launch(c.Argument)), nodeFile);
        EXPECT_EQ(DropLine("C:\\BBS\\DOOR0" + nodeFile.substr(10) + ".SYS", 14), c.Read);
    }
}

} // namespace
