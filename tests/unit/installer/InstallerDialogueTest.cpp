// The installer's dialogue driven from the local keyboard: fresh nodes and ranges, the rules of
// every answer, the edit screen, the launcher's preset node and the ways out.
#include "installer/InstallerDialogue.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InstallerFixture.h"
#include "platform/DosNames.h"
#include "platform/FileWrites.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/crossing/SampleNode.h"
#include "platform/fake/FakePlatform.h"

namespace {

// The keys of a new node's questions, from the BBS type to the rates.
struct NewNodeKeys
{
    // The answers are split by how they are typed: TypeLine fields get their Enter from the
    // helper, while raw fields must carry their own. A test can put refused answers and their
    // Enters into any field.
    std::string Type = "1";
    std::string Io = "I"; // raw keys of the I/O and DigiBoard screens
    std::string BbsName = "MY BBS";
    std::string FirstName = "SAM";
    std::string LastName = "SYSOP";
    std::string GameDir = "C:\\DOORS\\TANGLO";
    std::string DropDir = "C:\\BBS";
    // 2400 is the shortest way through, because it is not followed by a question for the locked
    // rate.
    std::string Rates = "2400\r"; // raw keys of the rate questions
};

// Keys are queued first and the dialogue is run afterwards, either to its end or until the keys
// are used up, when the screen of the waiting question can be read.
class InstallerDialogueTest : public InstallerFixture
{
  protected:
    // The calls must stay in the order in which the installer asks. One key too many or too few
    // shifts every later answer to the wrong question.
    static void QueueNewNode(const NewNodeKeys& keys)
    {
        TypeLine(keys.Type);
        PressKeys(keys.Io);
        TypeLine(keys.BbsName);
        TypeLine(keys.FirstName);
        TypeLine(keys.LastName);
        TypeLine(keys.GameDir);
        TypeLine(keys.DropDir);
        PressKeys(keys.Rates);
    }

    // Main menu "I", then a single-node installation.
    static void QueueSingleNode(const NewNodeKeys& keys)
    {
        PressKeys("IN");
        QueueNewNode(keys);
    }

    // "S" on the edit screen, then Enter on the batch-file explanation and on its lines.
    static void QueueSaveWithBatch()
    {
        PressKeys("S\r\r");
    }

    static NodeConfig StoredNode(std::string_view dosPath)
    {
        // The function returns a value, so it cannot use ASSERT. A missing file is reported and
        // then decoded as an empty string.
        const auto bytes = fake::GetFile(dosPath);
        EXPECT_TRUE(bytes.has_value()) << dosPath;
        EXPECT_EQ(bytes.value_or("").size(), 392u) << dosPath;
        return DecodeNodeConfig(bytes.value_or(""));
    }

    static std::set<std::string> Files()
    {
        // A set makes the comparison independent of the order in which the fake platform lists its
        // files.
        const std::vector<std::string> names = fake::FileNames();
        return {names.begin(), names.end()};
    }

    static void ExpectBlankQuitScreen()
    {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const Cell& cell = CellAt(row, column);
                // ASSERT leaves at the first wrong cell, otherwise a screen that was not cleared
                // could report 2000 failures.
                ASSERT_EQ(cell, (Cell{' ', 15, 0})) << "row " << row << " column " << column;
            }
        }
    }

    // Node 2 of a PCBoard system as an earlier run left it.
    static NodeConfig NodeTwo()
    {
        // It differs from the sample in the fields that the edit screen shows, so a value that
        // came from a default instead of the file is noticed.
        NodeConfig config = SampleNode();
        config.BbsName = "OLD BBS";
        config.SysopFirstName = "ANN";
        // This single byte is what the installer stores when the sysop gives no last name.
        config.SysopLastName = "\xB0";
        config.GameDirPath = "D:\\GAMES\\TANGLO";
        config.LockedBaud = "19200";
        config.BbsTypeCode = 8;
        return config;
    }

    static std::string NodeTwoBytes()
    {
        return EncodeNodeConfig(NodeTwo());
    }

    // The preset file carries the node number as text, with or without a leading zero. The node's
    // own file has to exist as well for the edit screen to open.
    static void PresetNodeTwo(std::string_view presetText = "02")
    {
        fake::PutFile("C:\\GAME\\_TANGLO.C02", NodeTwoBytes());
        fake::PutFile("C:\\GAME\\TANGLOSU.DAT", std::string(presetText) + "\r\n");
    }
};

// This test walks one node through the whole dialogue and checks every file byte for byte; the
// later tests look only at what differs.
TEST_F(InstallerDialogueTest, SingleNodeWritesNodeFileBatchFilesAndGameDirFile)
{
    PressKeys("IN");
    TypeLine("13");           // Renegade
    PressKeys("FN");          // FOSSIL, no DigiBoard
    PressKeys("my bbx\bs\r"); // a typing slip rubbed out
    TypeLine("sam");
    TypeLine(""); // no last name
    // The typed trailing backslash is not kept in the node file, but the _TANGLO.PAT line ends in
    // one.
    TypeLine("c:\\doors\\tanglo\\");
    TypeLine("c:\\bbs");
    TypeLine("14400");
    // A rate such as 14400 brings up a notice before the locked rate is asked; C goes on from it
    // and Q would leave the installer.
    PressKeys("C");
    TypeLine("38400");
    QueueSaveWithBatch();

    EXPECT_EQ(RunToEnd(), 0);

    const std::string option = Padded("Option Not Selected", 75);
    // The fields lie in file order, with the locked rate well before the maximum one. Renegade is
    // 13 and FOSSIL adds 100, so the type code is 113, hex 71, low byte first. Its zero byte needs
    // the explicit length of 2.
    const std::string expected = Padded("MY BBS", 30) + Padded("SAM", 20) + Padded("\xB0", 20) +
                                 Padded("C:\\BBS\\DOOR.SYS", 75) + Padded("C:\\DOORS\\TANGLO", 75) +
                                 Padded("38400", 10) + option + option +
                                 std::string("\x71\x00", 2) + Padded("14400", 10);
    // The field widths 30, 20, 20, 75, 75, 10, 75, 75, 2 and 10 add up to 392. Checking the
    // expected text first tells a slip in the test from one in the installer.
    ASSERT_EQ(expected.size(), 392u);
    EXPECT_EQ(FileText("C:\\GAME\\_TANGLO.C01"), expected);

    // The drive has a line of its own because CD in DOS does not change the current drive.
    EXPECT_EQ(FileText("C:\\GAME\\SAMPLE1.BAT"),
              "@ECHO OFF\r\nC:\r\nCD \\DOORS\\TANGLO\r\nTANGLO _TANGLO.C01\r\n");
    const std::string script = FileText("C:\\GAME\\SAMPLE1.SH");
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    // The script needs the host's path instead of the DOS one, and it stops when the directory
    // cannot be entered rather than running on in another one.
    EXPECT_NE(script.find("\ncd '" + HostPath("C:\\DOORS\\TANGLO\\") + "' || exit 1\n"),
              std::string::npos);
    EXPECT_NE(script.find("\nargument='_TANGLO.C01'\n"), std::string::npos) << script;
    // The second argument vanishes entirely when the shell variable file is empty or unset, so the
    // game does not receive an empty argument in its place.
    EXPECT_TRUE(script.ends_with("\nexec ./TANGLO \"$argument\" ${file:+\"$file\"}\n")) << script;
    // A carriage return would become part of the last word of each shell line and spoil the path
    // and the argument.
    EXPECT_EQ(script.find('\r'), std::string::npos);

    EXPECT_EQ(FileText("C:\\DOORS\\TANGLO\\_TANGLO.PAT"), "C:\\DOORS\\TANGLO\\\r\n");
    EXPECT_EQ(Files(),
              (std::set<std::string>{"C:\\GAME\\_TANGLO.C01", "C:\\GAME\\SAMPLE1.BAT",
                                     "C:\\GAME\\SAMPLE1.SH", "C:\\DOORS\\TANGLO\\_TANGLO.PAT"}));
    // The installation lasts: every file of it is forced to the disk.
    for (const std::string& file : Files()) {
        EXPECT_EQ(fake::LifeOfLastWrite(file), FileLife::GameData) << file;
    }
    EXPECT_DOUBLE_EQ(fake::SecondsSlept(), 2);
    ExpectBlankQuitScreen();
}

TEST_F(InstallerDialogueTest, RangeAsksEverythingOnceThenDropPathAndRates)
{
    PressKeys("IYN");
    TypeLine("3");
    TypeLine("5");
    NewNodeKeys keys;
    keys.DropDir = "C:\\BBS\\NODE3";
    QueueNewNode(keys);
    QueueSaveWithBatch();
    // Nodes 4 and 5 answer only for their drop directory and rates; the names, type and game
    // directory come from node 3.
    TypeLine("C:\\BBS\\NODE4");
    TypeLine("2400");
    QueueSaveWithBatch();
    TypeLine("C:\\BBS\\NODE5");
    TypeLine("9600");
    PressKeys("C");
    TypeLine("19200");
    QueueSaveWithBatch();

    EXPECT_EQ(RunToEnd(), 0);

    for (int node = 3; node <= 5; ++node) {
        SCOPED_TRACE(node);
        const std::string digit = std::to_string(node);
        const NodeConfig config = StoredNode("C:\\GAME\\_TANGLO.C0" + digit);
        EXPECT_EQ(config.BbsName, "MY BBS");
        EXPECT_EQ(config.SysopFirstName, "SAM");
        EXPECT_EQ(config.SysopLastName, "SYSOP");
        EXPECT_EQ(config.GameDirPath, "C:\\DOORS\\TANGLO");
        EXPECT_EQ(config.BbsTypeCode, 1);
        EXPECT_EQ(config.DropFilePath, "C:\\BBS\\NODE" + digit + "\\DOOR.SYS");
        EXPECT_EQ(FileText("C:\\GAME\\SAMPLE" + digit + ".BAT"),
                  "@ECHO OFF\r\nC:\r\nCD \\DOORS\\TANGLO\r\nTANGLO _TANGLO.C0" + digit + "\r\n");
    }
    // Node 4 must fall back to no locked rate and node 5 must get its own, so neither takes over a
    // rate from the node before it.
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C04").LockedBaud, "NO");
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C05").MaxBaud, "9600");
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C05").LockedBaud, "19200");
    EXPECT_EQ(FileText("C:\\DOORS\\TANGLO\\_TANGLO.PAT"), "C:\\DOORS\\TANGLO\\\r\n");
    EXPECT_EQ(Files().size(), 10u); // three nodes, three .BAT, three .SH, one _TANGLO.PAT
}

TEST_F(InstallerDialogueTest, RangeLimitsOutsideTheirRangeAreAskedAgain)
{
    PressKeys("IYN");
    // The beginning node must be a whole number from 1 to 99, so a fraction, both outer neighbours
    // and an empty answer are asked again.
    for (const char* refused : {"2.5", "0", "100", ""}) {
        TypeLine(refused);
    }
    TypeLine("5");
    // The ending node may not lie below the beginning one, here 5. The same number is accepted and
    // gives a range of one node.
    for (const char* refused : {"3", "4.5", "100"}) {
        TypeLine(refused);
    }
    TypeLine("5");
    QueueNewNode(NewNodeKeys{});
    QueueSaveWithBatch();

    EXPECT_EQ(RunToEnd(), 0);

    EXPECT_TRUE(HasFile("C:\\GAME\\_TANGLO.C05"));
    EXPECT_TRUE(HasFile("C:\\GAME\\SAMPLE5.BAT"));
    // The refused 3 and 4.5 must leave no trace, neither as a node of their own nor as a start for
    // the range.
    EXPECT_FALSE(HasFile("C:\\GAME\\_TANGLO.C03"));
    EXPECT_FALSE(HasFile("C:\\GAME\\_TANGLO.C04"));
}

TEST_F(InstallerDialogueTest, EndingPromptShowsTheBeginningNode)
{
    PressKeys("IYN");
    TypeLine("3");
    RunUntilKeysRunOut();
    // The beginning node fills two places in the prompt, so 3 is shown with a blank before it.
    EXPECT_EQ(TextAt(12, 24, 33), "Enter Ending Nodes# [ 3-99]:     ");
    // The prompt is 29 characters long and starts in column 24, which leaves the cursor in column
    // 53, where the answer begins.
    EXPECT_EQ(LocalScreen().CursorColumn, 24 + 29);
}

TEST_F(InstallerDialogueTest, DropFileAnswerNamingTheFileIsRefusedSilently)
{
    NewNodeKeys keys;
    keys.DropDir = "c:\\bbs\\door.sys";
    // No rates are queued, so the run stops while the drop directory is still being asked and the
    // screen shows that question.
    keys.Rates = "";
    QueueSingleNode(keys);
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(11, 21, 32), "DOOR.SYS is located for Node # 1");
    EXPECT_EQ(TextAt(13, 16, 45), "   Do Not Include Drop File Name In The Path!");
    // The question simply stands there again; the path error belongs to answers without a drive.
    EXPECT_EQ(Row(11).find("PATH MUST"), std::string::npos);
}

TEST_F(InstallerDialogueTest, DropFileAnswerWithoutDriveShowsThePathError)
{
    NewNodeKeys keys;
    keys.DropDir = "BBS";
    keys.Rates = "";
    QueueSingleNode(keys);
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(11, 22, 37), "PATH MUST CONTAIN DRIVE SPECIFICATION");
    EXPECT_EQ(TextAt(13, 28, 23), "Press ENTER to continue");
    // The error replaces the question in the same row, in white on blue.
    EXPECT_EQ(CellAt(11, 22), (Cell{'P', 15, 1}));
}

TEST_F(InstallerDialogueTest, DropFilePathAfterRefusedAnswers)
{
    NewNodeKeys keys;
    keys.DropDir = "c:\\bbs\\door.sys"; // refused silently
    // Further answers to the drop question travel in the rates field, because it is the next one
    // queued and takes raw keys. Only the last line is a rate.
    keys.Rates = "BBS\r"                // path error, Enter
                 "\r"
                 "\r" // empty: path error too, Enter
                 "\r"
                 "C:\\BBS\\\r" // already ends in "\"
                 "2400\r";
    QueueSingleNode(keys);
    QueueSaveWithBatch();
    EXPECT_EQ(RunToEnd(), 0);
    // The drop file's name is joined with a single backslash although the answer already ended in
    // one.
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C01").DropFilePath, "C:\\BBS\\DOOR.SYS");
}

TEST_F(InstallerDialogueTest, GameDirWithoutDriveIsAskedAgain)
{
    NewNodeKeys keys;
    keys.GameDir = "\\DOORS\\TANGLO\r\rD:\\";
    QueueSingleNode(keys);
    QueueSaveWithBatch();
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C01").GameDirPath, "D:");
    EXPECT_EQ(FileText("C:\\GAME\\SAMPLE1.BAT"),
              "@ECHO OFF\r\nD:\r\nCD \\\r\nTANGLO _TANGLO.C01\r\n");
    EXPECT_EQ(FileText("D:\\_TANGLO.PAT"), "D:\\\r\n");
}

TEST_F(InstallerDialogueTest, DorinfoNodeTwelve)
{
    // Giving the same beginning and ending node is the way to set up a single node other than 1.
    PressKeys("IYN");
    TypeLine("12");
    TypeLine("12");
    NewNodeKeys keys;
    keys.Type = "16";
    keys.DropDir = "D:\\BBS\\NODE12";
    QueueNewNode(keys);
    QueueSaveWithBatch();

    EXPECT_EQ(RunToEnd(), 0);

    const NodeConfig config = StoredNode("C:\\GAME\\_TANGLO.C12");
    // The node files use the whole number 12, while the drop file is numbered 02 for this node, in
    // line with DORINFO2.DEF in the next test.
    EXPECT_EQ(config.DropFilePath, "D:\\BBS\\NODE12\\DOOR02.SYS");
    EXPECT_EQ(config.BbsTypeCode, 16);
    // The file on disk is still _TANGLO.C12. For this type only the argument starts with a caret,
    // and the shell script must pass the same one.
    EXPECT_EQ(FileText("C:\\GAME\\SAMPLE12.BAT"),
              "@ECHO OFF\r\nC:\r\nCD \\DOORS\\TANGLO\r\nTANGLO ^TANGLO.C12\r\n");
    EXPECT_NE(FileText("C:\\GAME\\SAMPLE12.SH").find("\nargument='^TANGLO.C12'\n"),
              std::string::npos);
}

TEST_F(InstallerDialogueTest, DorinfoNodeIsAskedAboutItsDorinfoFile)
{
    PressKeys("IYN");
    TypeLine("12");
    TypeLine("12");
    NewNodeKeys keys;
    keys.Type = "16";
    // The empty answer brings the path error and then the question again, so the text read below
    // is that of the repeated question.
    keys.DropDir = "";
    keys.Rates = "";
    QueueNewNode(keys);
    PressKeys("\r"); // Enter on the path error of the empty answer
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(11, 21, 37), "DORINFO2.DEF is located for Node # 12");
}

TEST_F(InstallerDialogueTest, RatesAreStoredByTheirRules)
{
    const struct
    {
        const char* name;
        std::string rateKeys;
        std::string maxBaud;
        std::string lockedBaud;
    } Cases[] = {
        {"2400 has no locked rate", "2400\r", "2400", "NO"},
        {"19,200 loses its comma and asks the locked rate", "19,200\rC19200\r", "19200", "19200"},
        {"locked 4800 is no locked rate", "14400\rC4800\r", "14400", "NO"},
        {"locked 38,400 asked until a number", "14400\rCX\rC38,400\r", "14400", "38400"},
        {"maximum asked until a number", "\rX\r2400\r", "2400", "NO"},
    };
    // The comma is dropped before the rate is judged. A locked 4800 is stored as NO, while 19200
    // and 38400 are kept. After the refused X the notice comes again, which is why that case
    // presses C twice.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the files, keys and slept seconds of the one before it, so a
        // leftover answer cannot reach the next dialogue.
        const fake::FreshPlatform platform;
        NewNodeKeys keys;
        keys.Rates = c.rateKeys;
        QueueSingleNode(keys);
        QueueSaveWithBatch();
        EXPECT_EQ(RunToEnd(), 0);
        const NodeConfig config = StoredNode("C:\\GAME\\_TANGLO.C01");
        EXPECT_EQ(config.MaxBaud, c.maxBaud);
        EXPECT_EQ(config.LockedBaud, c.lockedBaud);
    }
}

TEST_F(InstallerDialogueTest, DigiBoardAnswers)
{
    const struct
    {
        const char* name;
        std::string ioKeys;
        // FOSSIL adds 100 to the BBS type: type 1 becomes 101, while internal I/O leaves it at 1.
        // The DigiBoard answers show only in the batch file.
        std::int16_t typeCode;
        std::vector<std::string> batchLines;
    } Cases[] = {
        {"DF commands inserted",
         "FYYY",
         101,
         {"@ECHO OFF", "C:", "CD \\DOORS\\TANGLO", "DF ON", "TANGLO _TANGLO.C01", "DF OFF"}},
        {"DF commands not inserted",
         "FYYN",
         101,
         {"@ECHO OFF", "C:", "CD \\DOORS\\TANGLO", "TANGLO _TANGLO.C01"}},
        {"FOSSIL without DigiBoard",
         "FN",
         101,
         {"@ECHO OFF", "C:", "CD \\DOORS\\TANGLO", "TANGLO _TANGLO.C01"}},
        {"other keys ask again",
         "XY\rI",
         1,
         {"@ECHO OFF", "C:", "CD \\DOORS\\TANGLO", "TANGLO _TANGLO.C01"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        NewNodeKeys keys;
        keys.Io = c.ioKeys;
        QueueSingleNode(keys);
        QueueSaveWithBatch();
        EXPECT_EQ(RunToEnd(), 0);
        EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C01").BbsTypeCode, c.typeCode);
        std::string expected;
        for (const std::string& line : c.batchLines) {
            expected += line + "\r\n";
        }
        EXPECT_EQ(FileText("C:\\GAME\\SAMPLE1.BAT"), expected);
    }
}

TEST_F(InstallerDialogueTest, BbsTypeHelpAndRefusedAnswers)
{
    NewNodeKeys keys;
    // Here a fraction is rounded, 13.6 to 14, unlike a node number, where 2.5 is refused. 0 and 17
    // lie just outside the list of types.
    keys.Type = "?\r\r0\r17\rX\r13.6"; // help, Enter, three refusals, then 14 (WWIV)
    QueueSingleNode(keys);
    QueueSaveWithBatch();
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C01").BbsTypeCode, 14);
}

TEST_F(InstallerDialogueTest, BbsTypeHelpScreen)
{
    PressKeys("IN?\r");
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(9, 20, 40), "Choose the BBS Type that you run. If you");
    EXPECT_EQ(TextAt(15, 20, 40), "the DORINFO(X).DEF to a DOOR.SYS format.");
    EXPECT_EQ(TextAt(16, 20, 24), "           Press [ENTER]");
    // No type is chosen yet, so the frame has no node label.
    EXPECT_EQ(CellAt(17, 57).Character, 0xCD);
}

TEST_F(InstallerDialogueTest, DigiFossilScreenNamesTheBatchFile)
{
    PressKeys("IN");
    TypeLine("1");
    // The last answer is left out, so the run waits at the question whether to insert the
    // commands.
    PressKeys("FYY");
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(13, 19, 41), "commands into the SAMPLE1.BAT file that  ");
    EXPECT_EQ(TextAt(9, 53, 7), "DF ON  ");
    // The commands stand out in yellow from the text around them.
    EXPECT_EQ(CellAt(9, 53).Fore, 14);
    EXPECT_EQ(TextAt(16, 26, 29), "Insert these commands [Y/N]: ");
}

TEST_F(InstallerDialogueTest, ScreensNameTheSampleFilesAndAdviseATelnetNode)
{
    // The I/O question.
    PressKeys("IN");
    TypeLine("1");
    RunUntilKeysRunOut();
    EXPECT_EQ(TextAt(14, 19, 29), "[I] for all other operations.");
    EXPECT_EQ(TextAt(15, 19, 36), "For a telnet or pty node answer [I].");
    EXPECT_EQ(CellAt(15, 19).Fore, 15);

    {
        // The rates.
        const fake::FreshPlatform platform;
        NewNodeKeys keys;
        // Without rates the run stops at the first rate question, whose advice is read below.
        keys.Rates = "";
        QueueSingleNode(keys);
        RunUntilKeysRunOut();
        EXPECT_EQ(TextAt(11, 23, 34), "your BBS Node # 1 operates at.    ");
        EXPECT_EQ(TextAt(15, 23, 36), "Telnet or pty node: answer 2400, the");
        EXPECT_EQ(TextAt(16, 23, 32), "rates only set up a serial port.");
    }
    {
        // The batch-file explanation of node 12.
        const fake::FreshPlatform platform;
        PressKeys("IYN");
        TypeLine("12");
        TypeLine("12");
        QueueNewNode(NewNodeKeys{});
        // S is pressed without the two Enters that normally follow, so the explanation is still on
        // the screen.
        PressKeys("S");
        RunUntilKeysRunOut();
        EXPECT_EQ(TextAt(9, 21, 43), "file that will be created as SAMPLE12.BAT  ");
        EXPECT_EQ(TextAt(14, 21, 37), "Software you are curently running on.");
        EXPECT_EQ(TextAt(15, 21, 38), "A Linux BBS runs its twin SAMPLE12.SH.");
        EXPECT_EQ(TextAt(16, 28, 23), "Press ENTER to continue");
        EXPECT_EQ(CellAt(16, 28).Fore, 14);
    }
}

TEST_F(InstallerDialogueTest, WaysOutWriteNothing)
{
    const struct
    {
        const char* name;
        std::string keys;
        bool hangUp = false; // SIGHUP or SIGTERM once the keys are used
    } Cases[] = {
        {"Q at the BBS name", "IN1\rIQ\r"},
        {"hang-up signal at the BBS name", "IN1\rI", true},
        {"hang-up signal on the edit screen", "IN1\rIB\rS\r\rC:\\T\rC:\\B\r2400\r", true},
        {"q at the main menu", "q"},
        {"Q at the locked-rate notice", "IN1\rIB\rS\r\rC:\\T\rC:\\B\r19200\rQ"},
        {"Q on the edit screen", "IN1\rIB\rS\r\rC:\\T\rC:\\B\r2400\rQ"},
        {"no DIGIFOSSIL", "IN1\rFYN\r"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        PressKeys(c.keys);
        if (c.hangUp) {
            fake::RaiseHangupSignal();
        }
        // Leaving early is a normal end, also after a hang-up signal: the exit code is 0 and the
        // screen is cleared as after a full installation.
        EXPECT_EQ(RunToEnd(), 0);
        // Even a node whose questions were all answered must not reach the disk before S is
        // pressed on the edit screen.
        EXPECT_TRUE(fake::FileNames().empty());
        ExpectBlankQuitScreen();
    }
}

// A drop file's path takes up to 75 characters and a sysop two names of 20: the edit screen
// shows as much of them as the frame holds, and its right side stays whole.
TEST_F(InstallerDialogueTest, LongValuesOnTheEditScreenAreCutInsideTheFrame)
{
    // The value area runs from column 27 to 64, which is 38 characters. This path just fills it,
    // and the next one is a character too long.
    const std::string path38 = "C:\\TMP\\RH2\\ENIGMA\\DROP\\NODE1\\DOOR1.SYS";
    const std::string path39 = "C:\\TMP\\RH2\\ENIGMA\\DROP\\NODE1\\DOOR01.SYS";
    const struct
    {
        std::string dropPath;
        std::string first;
        std::string last;
        std::string pathShown; // from column 27
        // Two names of 20 characters and the blank between them make 41, so the last name keeps
        // 17. The byte for no last name is shown as nothing.
        std::string sysopShown;
    } Cases[] = {
        {path38, "ANN", "\xB0", path38, "ANN"},
        {path39, "ANN", "\xB0", path39.substr(0, 38), "ANN"},
        {"D:\\" + std::string(72, 'P'), std::string(20, 'F'), std::string(20, 'L'),
         "D:\\" + std::string(35, 'P'), std::string(20, 'F') + " " + std::string(17, 'L')},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.dropPath);
        const fake::FreshPlatform platform;
        NodeConfig config = NodeTwo();
        config.DropFilePath = c.dropPath;
        config.SysopFirstName = c.first;
        config.SysopLastName = c.last;
        fake::PutFile("C:\\GAME\\_TANGLO.C02", EncodeNodeConfig(config));
        fake::PutFile("C:\\GAME\\TANGLOSU.DAT", "02\r\n");
        RunUntilKeysRunOut();
        // The padding checks the rest of the area too, so remains of a longer text would be found.
        EXPECT_EQ(TextAt(11, 27, 38), c.pathShown + std::string(38 - c.pathShown.size(), ' '));
        EXPECT_EQ(TextAt(10, 27, 38), c.sysopShown + std::string(38 - c.sysopShown.size(), ' '));
        for (const int row : {10, 11}) {
            // The frame's vertical line follows directly after the last value column; one
            // character more would overwrite it.
            EXPECT_EQ(CellAt(row, 65), (Cell{0xB3, Yellow, Blue})) << "row " << row;
        }
    }
}

TEST_F(InstallerDialogueTest, PresetNodeOpensTheEditScreen)
{
    PresetNodeTwo();
    RunUntilKeysRunOut();

    // The preset is used up when it is read, so a later start without a new one opens the main
    // menu.
    EXPECT_FALSE(HasFile("C:\\GAME\\TANGLOSU.DAT"));
    EXPECT_EQ(TextAt(8, 17, 17), "1) BBS  : OLD BBS");
    // The type code 8 is shown by its name, and a code below 100 appears as internal I/O in row
    // 15.
    EXPECT_EQ(TextAt(9, 17, 17), "2) Type : PCBoard");
    EXPECT_EQ(TextAt(10, 17, 14), "3) Sysop: ANN ");
    EXPECT_EQ(TextAt(11, 17, 25), "4) Path1: C:\\BBS\\DOOR.SYS");
    EXPECT_EQ(TextAt(12, 17, 25), "5) Path2: D:\\GAMES\\TANGLO");
    EXPECT_EQ(TextAt(13, 17, 37), "6) Path3: Not Available For This Door");
    EXPECT_EQ(TextAt(14, 17, 37), "7) Path4: Not Available For This Door");
    EXPECT_EQ(TextAt(15, 17, 15), "8) Baud : 14400");
    EXPECT_EQ(TextAt(15, 34, 16), "9) I/O: Internal");
    EXPECT_EQ(TextAt(15, 53, 10), "DTE: 19200");
    EXPECT_EQ(TextAt(16, 17, 36), "Enter 1-9 to Edit, S=Save, A=Abort: ");
    // One line has three colours on blue: a black key number, a yellow label and a white value.
    EXPECT_EQ(CellAt(8, 17), (Cell{'1', 0, 1}));
    EXPECT_EQ(CellAt(8, 20), (Cell{'B', 14, 1}));
    EXPECT_EQ(CellAt(8, 27), (Cell{'O', 15, 1}));
    EXPECT_EQ(CellAt(15, 53), (Cell{'D', 14, 1}));
    EXPECT_EQ(TextAt(17, 57, 6), "Node 2");
    EXPECT_EQ(CellAt(17, 57), (Cell{'N', 15, 1}));
}

TEST_F(InstallerDialogueTest, PresetNodeSavedWritesBatchAndGameDirFileAndEnds)
{
    PresetNodeTwo();
    PressKeys("1");
    TypeLine("new name");
    QueueSaveWithBatch();

    // No key for leaving is queued: after the save of a preset node the installer ends by itself
    // instead of asking for another node.
    EXPECT_EQ(RunToEnd(), 0);

    // Comparing the whole file shows that the edit changed the BBS name, stored in capitals, and
    // no other field.
    NodeConfig expected = NodeTwo();
    expected.BbsName = "NEW NAME";
    EXPECT_EQ(FileText("C:\\GAME\\_TANGLO.C02"), EncodeNodeConfig(expected));
    EXPECT_EQ(FileText("C:\\GAME\\SAMPLE2.BAT"),
              "@ECHO OFF\r\nD:\r\nCD \\GAMES\\TANGLO\r\nTANGLO _TANGLO.C02\r\n");
    EXPECT_EQ(FileText("D:\\GAMES\\TANGLO\\_TANGLO.PAT"), "D:\\GAMES\\TANGLO\\\r\n");
}

TEST_F(InstallerDialogueTest, KeysSixAndSevenChangeNothing)
{
    PresetNodeTwo("2");
    // Both paths are marked as not available for this door, so their keys must neither open a
    // question nor swallow the S that follows.
    PressKeys("67");
    QueueSaveWithBatch();
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(FileText("C:\\GAME\\_TANGLO.C02"), NodeTwoBytes());
}

TEST_F(InstallerDialogueTest, AbortDropsTheChanges)
{
    PresetNodeTwo();
    PressKeys("1");
    TypeLine("NEW NAME");
    PressKeys("A"); // back to the installation kind
    PressKeys("Q");
    EXPECT_EQ(RunToEnd(), 0);
    // The name was changed only in memory; the file keeps its old bytes because S was not pressed.
    EXPECT_EQ(FileText("C:\\GAME\\_TANGLO.C02"), NodeTwoBytes());
    EXPECT_FALSE(HasFile("C:\\GAME\\SAMPLE2.BAT"));
}

TEST_F(InstallerDialogueTest, ChangingTheTypeAsksTheDropFileAgain)
{
    const struct
    {
        const char* name;
        // The first key picks the line to edit. 216 is key 2 with the answer 16, after which the
        // new drop directory is asked; 28 is key 2 with the unchanged type 8, which asks nothing
        // more.
        std::string keys;
        std::string dropFilePath;
        std::int16_t typeCode;
        std::string batchCommand;
    } Cases[] = {
        {"to DORINFO", "216\rE:\\RA\r", "E:\\RA\\DOOR02.SYS", 16, "TANGLO ^TANGLO.C02"},
        {"same type", "28\r", "C:\\BBS\\DOOR.SYS", 8, "TANGLO _TANGLO.C02"},
        {"FOSSIL", "9FN", "C:\\BBS\\DOOR.SYS", 108, "TANGLO _TANGLO.C02"},
    };
    // FOSSIL turns code 8 into 108 and keeps both the drop path and the underscore in the
    // argument. Only the change to type 16 alters those two.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        PresetNodeTwo();
        PressKeys(c.keys);
        QueueSaveWithBatch();
        EXPECT_EQ(RunToEnd(), 0);
        const NodeConfig config = StoredNode("C:\\GAME\\_TANGLO.C02");
        EXPECT_EQ(config.DropFilePath, c.dropFilePath);
        EXPECT_EQ(config.BbsTypeCode, c.typeCode);
        EXPECT_NE(FileText("C:\\GAME\\SAMPLE2.BAT").find(c.batchCommand + "\r\n"),
                  std::string::npos);
    }
}

TEST_F(InstallerDialogueTest, PresetThatNamesNoNodeShowsFileNotFound)
{
    const struct
    {
        const char* name;
        std::string preset;
        // An empty preset leads straight to the main menu, while one that names no usable node
        // first shows its notice for two seconds. 102 must not be cut down to the existing node 2.
        double secondsSlept;
    } Cases[] = {
        {"a fraction", "2.5\r\n", 2},
        {"a missing node", "7\r\n", 2},
        {"beyond 99", "102\r\n", 2},
        {"an empty file", "", 0},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        fake::PutFile("C:\\GAME\\_TANGLO.C02", NodeTwoBytes());
        fake::PutFile("C:\\GAME\\TANGLOSU.DAT", c.preset);
        PressKeys("Q"); // at the main menu
        EXPECT_EQ(RunToEnd(), 0);
        // An unusable preset is removed as well, otherwise each later start would show the notice
        // again.
        EXPECT_FALSE(HasFile("C:\\GAME\\TANGLOSU.DAT"));
        EXPECT_EQ(FileText("C:\\GAME\\_TANGLO.C02"), NodeTwoBytes());
        EXPECT_EQ(Files().size(), 1u);
        EXPECT_DOUBLE_EQ(fake::SecondsSlept(), c.secondsSlept);
    }
}

TEST_F(InstallerDialogueTest, PresetNotFoundNotice)
{
    fake::PutFile("C:\\GAME\\TANGLOSU.DAT", "7\r\n");
    RunUntilKeysRunOut(); // at the main menu, drawn over the notice's frame
    EXPECT_EQ(TextAt(8, 18, 44), "Thank You for Choosing BRINCO On-Line Doors!");
    EXPECT_DOUBLE_EQ(fake::SecondsSlept(), 2);
}

TEST_F(InstallerDialogueTest, EditingExistingNodesWritesNoBatchFile)
{
    fake::PutFile("C:\\GAME\\_TANGLO.C02", NodeTwoBytes());
    // I, then Y for several nodes and Y for editing existing ones, leads to the question for the
    // node number.
    PressKeys("IYY");
    TypeLine("2");
    PressKeys("1");
    TypeLine("edited");
    PressKeys("S");
    TypeLine("0"); // out of range at the next "Enter Node# to Edit": back to the first question
    PressKeys("Q");

    EXPECT_EQ(RunToEnd(), 0);

    EXPECT_EQ(StoredNode("C:\\GAME\\_TANGLO.C02").BbsName, "EDITED");
    // Only the node file remains: editing this way creates no batch file, no script and no
    // _TANGLO.PAT, unlike the save of a preset node.
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(InstallerDialogueTest, NodeToEditPromptPlace)
{
    const struct
    {
        const char* name;
        std::string keys;
        std::string row9;
        std::string row10;
    } Cases[] = {
        {"below the two questions", "IYY", "Multi-Line Installation? [Y/N]: Y",
         "Edit Existing Node(s) [Y/N]: Y"},
        {"after a save, in a fresh frame", "IYY2\rS", std::string(33, ' '), std::string(30, ' ')},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        fake::PutFile("C:\\GAME\\_TANGLO.C02", NodeTwoBytes());
        // The second case saves node 2 first. The frame is then drawn anew without the two
        // questions, but the prompt must stay in row 11.
        PressKeys(c.keys);
        RunUntilKeysRunOut();
        EXPECT_EQ(TextAt(9, 24, 33), c.row9);
        EXPECT_EQ(TextAt(10, 24, 30), c.row10);
        // Reading 50 columns from column 15 covers the area on both sides of the prompt, so
        // remains of the edit screen would be noticed.
        EXPECT_EQ(TextAt(11, 15, 50),
                  Padded(std::string(9, ' ') + "Enter Node# to Edit [1-99]: ", 50));
        EXPECT_EQ(LocalScreen().CursorRow, 11);
        // The prompt is 28 characters long from column 24, so the answer begins in column 52.
        EXPECT_EQ(LocalScreen().CursorColumn, 24 + 28);
    }
}

TEST_F(InstallerDialogueTest, NodeToEditThatNamesNoNode)
{
    const struct
    {
        const char* name;
        std::string answer;
        double secondsSlept;
    } Cases[] = {
        {"a fraction", "2.5", 0},
        {"out of range", "100", 0},
        {"a missing node", "7", 2},
    };
    // A number that cannot be a node returns to the first question without a pause. Only a valid
    // number without a file, here 7, shows the two-second notice.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        const fake::FreshPlatform platform;
        fake::PutFile("C:\\GAME\\_TANGLO.C02", NodeTwoBytes());
        PressKeys("IYY");
        TypeLine(c.answer);
        PressKeys("Q"); // at "Multi-Line Installation? [Y/N]: " again
        EXPECT_EQ(RunToEnd(), 0);
        EXPECT_EQ(Files().size(), 1u);
        EXPECT_DOUBLE_EQ(fake::SecondsSlept(), c.secondsSlept);
    }
}

} // namespace
