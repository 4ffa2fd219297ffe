// The launcher: its screens, the installation checks, the lock reset, the node named by the
// argument, the start of the installer and of the game, and the DORINFO conversion.
#include "launcher/Launcher.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/NodeConfig.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/ScreenModel.h"
#include "platform/fake/FakePlatform.h"

namespace {

const std::string InstallNeededLine =
    "                  You MUST run the Installation feature (TANGLO /I)";

// What a run of the launcher came to: its exit status, or the program it started.
struct LaunchOutcome
{
    std::optional<int> ExitStatus;
    std::optional<fake::ProgramStarted> Started;
};

class LauncherTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fake::ResetPlatform();
    }

    static LaunchOutcome Launch(const std::string& commandTail)
    {
        LaunchOutcome outcome;
        try {
            outcome.ExitStatus = RunLauncher(commandTail);
        } catch (const fake::ProgramStarted& started) {
            outcome.Started = started;
        }
        return outcome;
    }

    static void InstallGame()
    {
        fake::PutFile("_TANGLO.PAT", "C:\\GAME\\\r\n");
    }

    static void InstallNode(const std::string& fileName, const std::string& dropFilePath = "",
                            int bbsTypeCode = 1)
    {
        NodeConfig config;
        config.BbsName = "THE BOARD";
        config.SysopFirstName = "SAM";
        config.SysopLastName = "SYSOP";
        config.DropFilePath = dropFilePath.empty() ? "C:\\BBS\\DOOR.SYS" : dropFilePath;
        config.GameDirPath = "C:\\GAME";
        config.LockedBaud = "NO";
        config.AsciiBulletinPath = "Option Not Selected";
        config.ColorBulletinPath = "Option Not Selected";
        config.BbsTypeCode = static_cast<std::int16_t>(bbsTypeCode);
        config.MaxBaud = "14400";
        fake::PutFile(fileName, EncodeNodeConfig(config));
    }

    static std::string Row(int row)
    {
        std::string text = ScreenRowText(LocalScreen(), row);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    static int ForeAt(int row, int column)
    {
        return LocalScreen()
            .Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
            .Fore;
    }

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
        fake::ResetPlatform();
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
            EXPECT_EQ(Row(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
        }
        EXPECT_EQ(ForeAt(2, 1), 15);
        EXPECT_EQ(ForeAt(4, 1), 14);
        EXPECT_EQ(ForeAt(9, 1), 14);
        EXPECT_TRUE(fake::FileNames().empty());
    }
}

TEST_F(LauncherTest, VersionScreenNeedsNoInstallation)
{
    const LaunchOutcome outcome = Launch("/v");
    ASSERT_EQ(outcome.ExitStatus, 0);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "Door Name: Tanglo");
    EXPECT_EQ(Row(3), "Version  : v8.20");
    EXPECT_EQ(ForeAt(2, 1), 14);
    EXPECT_EQ(ForeAt(2, 12), 15);
    EXPECT_EQ(ForeAt(3, 1), 14);
    EXPECT_EQ(ForeAt(3, 12), 15);
    EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
    EXPECT_FALSE(fake::GetFile("_TANGLO.PAT").has_value());
}

TEST_F(LauncherTest, WithoutGameDirectoryFileEveryRunAsksForTheInstallation)
{
    for (const std::string argument :
         {"_TANGLO.C01", "^TANGLO.C03", "/R", "/L", "*JOHN DOE", "FOO", "/X"}) {
        for (const bool emptyFile : {false, true}) {
            SCOPED_TRACE(argument + (emptyFile ? " with an empty _TANGLO.PAT" : ""));
            fake::ResetPlatform();
            InstallNode("_TANGLO.C01");
            InstallNode("_TANGLO.C03");
            if (emptyFile) {
                fake::PutFile("_TANGLO.PAT", "");
            }
            const LaunchOutcome outcome = Launch(argument);
            EXPECT_EQ(outcome.ExitStatus, 0);
            EXPECT_FALSE(outcome.Started.has_value());
            EXPECT_EQ(Row(3), InstallNeededLine);
            EXPECT_EQ(ForeAt(3, 19), 12);
            EXPECT_FALSE(fake::GetFile("_TANGLO.PAT").has_value());
            EXPECT_FALSE(fake::GetFile("_TANGLO.POS").has_value());
        }
    }
}

TEST_F(LauncherTest, MissingOrTinyNodeFileAsksForTheInstallationAndIsRemoved)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> NodeFile;
    } Cases[] = {{"missing", std::nullopt}, {"empty", ""}, {"one byte", "X"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        fake::ResetPlatform();
        InstallGame();
        if (c.NodeFile) {
            fake::PutFile("_TANGLO.C04", *c.NodeFile);
        }
        const LaunchOutcome outcome = Launch("_TANGLO.C04");
        EXPECT_EQ(outcome.ExitStatus, 0);
        EXPECT_EQ(Row(3), InstallNeededLine);
        EXPECT_EQ(Row(6), "04");
        EXPECT_FALSE(fake::GetFile("_TANGLO.C04").has_value());
        EXPECT_TRUE(fake::GetFile("_TANGLO.PAT").has_value());
    }
}

TEST_F(LauncherTest, NoticePauseLastsFourSecondsUnlessAKeyIsPressed)
{
    const double start = TimeOfDay();
    Launch("_TANGLO.C01");
    EXPECT_DOUBLE_EQ(TimeOfDay() - start, 4);

    fake::ResetPlatform();
    fake::PressLocalKey("x");
    const double again = TimeOfDay();
    Launch("_TANGLO.C01");
    EXPECT_DOUBLE_EQ(TimeOfDay() - again, 0);
    EXPECT_EQ(ReadLocalKey(), "") << "the key that ends the pause is taken";
}

TEST_F(LauncherTest, NodeFileOfAnOlderVersionIsRemovedWithTheUpgradeScreen)
{
    InstallGame();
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

    const LaunchOutcome second = Launch("_TANGLO.C02");
    EXPECT_EQ(second.ExitStatus, 0);
    EXPECT_TRUE(ScreenHolds(InstallNeededLine));
}

TEST_F(LauncherTest, ResetClearsTheGameLockOnceNodeOneIsInstalled)
{
    for (const bool lockHeld : {true, false}) {
        SCOPED_TRACE(lockHeld ? "lock held" : "no lock");
        fake::ResetPlatform();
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

    fake::ResetPlatform();
    InstallGame();
    fake::PutFile("_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
    Launch("/R");
    EXPECT_EQ(Row(3), InstallNeededLine);
    EXPECT_TRUE(fake::GetFile("_TANGLO.XYZ").has_value());
}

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
        fake::ResetPlatform();
        InstallGame();
        InstallNode(c.NodeFile);
        const LaunchOutcome outcome = Launch(c.Argument);
        ASSERT_TRUE(outcome.Started.has_value());
        EXPECT_EQ(outcome.Started->Program, "TANGLO-M.OVL");
        EXPECT_EQ(outcome.Started->Arguments, (std::vector<std::string>{"0", c.StartParam}));
        EXPECT_EQ(fake::GetFile("_TANGLO.POS"), "0\r\n" + std::string(c.StartParam) + "\r\n");
        EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
        EXPECT_EQ(fake::FileNames().size(), 4u) << "nothing but the game's files is touched";
    }
}

TEST_F(LauncherTest, NodeNameWithAPathInItNamesNoOtherFile)
{
    InstallGame();
    const LaunchOutcome outcome = Launch("_TANGLO.C12/../x");
    EXPECT_EQ(outcome.ExitStatus, 0);
    EXPECT_EQ(Row(6), "12");
    EXPECT_EQ(fake::FileNames(),
              (std::vector<std::string>{"C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\_TANGLO.VER"}));
}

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
        fake::ResetPlatform();
        if (c.FileBefore) {
            fake::PutFile("TANGLOSU.DAT", "7\r\n");
        }
        const LaunchOutcome outcome = Launch(c.Argument);
        ASSERT_TRUE(outcome.Started.has_value());
        EXPECT_EQ(outcome.Started->Program, "TANGLOSU.OVL");
        EXPECT_TRUE(outcome.Started->Arguments.empty());
        EXPECT_EQ(fake::GetFile("TANGLOSU.DAT"), c.FileAfter);
        EXPECT_EQ(fake::GetFile("_TANGLO.VER"), "v8.20\r\n");
    }
}

// A DORINFO node: its record names the DOOR0<d>.SYS to write, beside which the BBS left the
// DORINFO file.
class DorinfoTest : public LauncherTest
{
  protected:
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

TEST_F(DorinfoTest, DorinfoFileBecomesTheSixtyLineDropFile)
{
    const struct
    {
        const char* Name;
        const char* Argument;
        const char* DropFile;
        const char* DorinfoFile;
        Dorinfo Input;
        std::vector<std::pair<int, std::string>> Expected;
    } Cases[] = {
        {"node 3",
         "^TANGLO.C03",
         "C:\\BBS\\NODE3\\DOOR03.SYS",
         "C:\\BBS\\NODE3\\DORINFO3.DEF",
         Dorinfo{},
         {{1, "COM2:"},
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
          {35, "SAM"}}},
        {"empty last name, local caller, port with colon, no graphics",
         "^TANGLO.C03",
         "C:\\BBS\\NODE3\\DOOR03.SYS",
         "C:\\BBS\\NODE3\\DORINFO3.DEF",
         Dorinfo{"B", "S", "COM1:", "0 BAUD", "MARY", "", "HERE", "0", "10", "30"},
         {{1, "COM0:"},
          {2, "0"},
          {3, "A"},
          {4, "3"},
          {10, "MARY"},
          {11, "HERE"},
          {14, "B"},
          {15, "10"},
          {18, "1800"},
          {19, "30"},
          {20, "NG"},
          {21, "24"},
          {35, "S"}}},
        {"node 12 reads DORINFO2.DEF; lower-case baud, a fraction of a minute",
         "^TANGLO.C12",
         "C:\\BBS\\DOOR02.SYS",
         "C:\\BBS\\DORINFO2.DEF",
         Dorinfo{"B", "S", "COM4", "14400 baud,E,7,1", "ANN", "LEE", "X", "2", "5", "2.5"},
         {{1, "COM4:"},
          {2, "14400"},
          {3, "7"},
          {4, "12"},
          {10, "ANN LEE"},
          {11, "X"},
          {14, "B"},
          {15, "5"},
          {18, "150"},
          {19, "2.5"},
          {20, "GR"},
          {21, "24"},
          {35, "S"}}},
        {"rate line without B or comma",
         "^TANGLO.C03",
         "C:\\BBS\\NODE3\\DOOR03.SYS",
         "C:\\BBS\\NODE3\\DORINFO3.DEF",
         Dorinfo{"B", "S", "COM1", "9600", "AL", "", "X", "1", "5", "1"},
         {{1, "COM1:"},
          {3, "0"},
          {4, "3"},
          {10, "AL"},
          {11, "X"},
          {14, "B"},
          {15, "5"},
          {18, "60"},
          {19, "1"},
          {20, "GR"},
          {21, "24"},
          {35, "S"}}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        fake::ResetPlatform();
        InstallGame();
        const std::string nodeFile = "_TANGLO.C" + std::string(c.Argument).substr(9);
        InstallNode(nodeFile, c.DropFile, 16);
        fake::PutFile(c.DorinfoFile, DorinfoBytes(c.Input));
        const LaunchOutcome outcome = Launch(c.Argument);
        ASSERT_TRUE(outcome.Started.has_value());
        EXPECT_EQ(outcome.Started->Arguments, (std::vector<std::string>{"0", nodeFile}));
        EXPECT_EQ(fake::GetFile(c.DropFile), DoorSysBytes(c.Expected));
    }
}

TEST_F(DorinfoTest, MinutesLeftBecomeWholeSeconds)
{
    const struct
    {
        const char* Minutes;
        const char* Seconds;
    } Cases[] = {{"45", "2700"}, {"0.35", "21"},  {"2.05", "123"},
                 {"1.05", "63"}, {"0.999", "59"}, {"", "0"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Minutes);
        fake::ResetPlatform();
        InstallGame();
        InstallNode("_TANGLO.C03", "C:\\BBS\\DOOR03.SYS", 16);
        Dorinfo input;
        input.Minutes = c.Minutes;
        fake::PutFile("C:\\BBS\\DORINFO3.DEF", DorinfoBytes(input));
        ASSERT_TRUE(Launch("^TANGLO.C03").Started.has_value());
        const std::string drop = fake::GetFile("C:\\BBS\\DOOR03.SYS").value_or("");
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < drop.size();) {
            const std::size_t end = drop.find("\r\n", at);
            lines.push_back(drop.substr(at, end - at));
            at = end + 2;
        }
        ASSERT_EQ(lines.size(), 60u);
        EXPECT_EQ(lines[17], c.Seconds);
        EXPECT_EQ(lines[18], c.Minutes);
    }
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
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        fake::ResetPlatform();
        InstallGame();
        InstallNode("_TANGLO.C03", "C:\\BBS\\DOOR03.SYS", 16);
        if (c.File) {
            fake::PutFile("C:\\BBS\\DORINFO3.DEF", *c.File);
        }
        try {
            Launch("^TANGLO.C03");
            ADD_FAILURE() << "the launcher went on";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
        }
        EXPECT_FALSE(fake::GetFile("C:\\BBS\\DOOR03.SYS").has_value());
        EXPECT_FALSE(fake::GetFile("_TANGLO.POS").has_value());
    }
}

TEST_F(DorinfoTest, DropFilePathWithoutDirectoryReadsTheCurrentDirectory)
{
    InstallGame();
    InstallNode("_TANGLO.C03", "DOOR03.SYS", 16);
    fake::PutFile("DORINFO3.DEF", DorinfoBytes(Dorinfo{}));
    const LaunchOutcome outcome = Launch("^TANGLO.C03");
    ASSERT_TRUE(outcome.Started.has_value());
    EXPECT_TRUE(fake::GetFile("C:\\GAME\\DOOR03.SYS").has_value());
}

} // namespace
