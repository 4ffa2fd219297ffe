// The start of a visit: hand-over files, node configuration, drop file, port, time limit and
// graphics mode, in the local modes and on a node.
#include "door/VisitStart.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/DoorEntry.h"
#include "door/DoorFixture.h"
#include "door/HostileNames.h"
#include "door/terminal/VisitClock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/TextLines.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/crossing/SampleNode.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Runs StartVisit on files put into a fake platform and checks the DoorRun it leaves behind. SetUp
// restores a plain node, Start writes the node record and the drop file from Config and DropLines
// and then begins the visit, so a test changes those two before it calls Start. Tables renew the
// platform for each case, because files, port and clock would otherwise carry over. Runs that must
// stop early go through RunDoorProgramWith and are judged by exit code, screen and lock file.
// Times are seconds of the day, counted from noon unless a test sets the clock.
constexpr double Now = 12 * 3600; // the fake clock's start

// Ends each line with CR LF, the last one too; an empty list gives an empty file.
std::string CrLfLines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

class VisitStartTest : public TableFixture
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;

    // Assigns Run, Config and DropLines anew rather than adding to them, so it can run again for
    // each case of a table. Edits to them must therefore come after the renewal, or they are lost.
    void SetUp() override
    {
        Run = DoorRun{};
        RegisterStandInWork(Run);
        Config = SampleNode();
        fake::PutFile("C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\\r\n");
        fake::PutFile("C:\\GAME\\_TANGLO.VER", "v8.20\r\n");
        DropLines = {"COM1:", "2400", "8",  "2", "Y", "Y", "Y",    "Y",  "1",  "john doe", "CITY",
                     "555",   "555",  "PW", "0", "0", "0", "3600", "60", "GR", "24"};
    }

    // Line n of the drop file written by WriteNodeFiles.
    std::string& Line(std::size_t n)
    {
        // n must lie between 1 and the number of lines; nothing checks it, and 0 would wrap to a
        // huge index. A test that needs more lines resizes DropLines first.
        return DropLines[n - 1];
    }

    // Writes Config and DropLines as they stand now; a later change needs another write. The drop
    // file goes to C:\BBS\DOOR.SYS whatever path Config names, so a test of another path puts that
    // file itself.
    void WriteNodeFiles(const std::string& configName = "_TANGLO.C01")
    {
        fake::PutFile("C:\\GAME\\" + configName, EncodeNodeConfig(Config));
        fake::PutFile("C:\\BBS\\DOOR.SYS", CrLfLines(DropLines));
    }

    // Rewrites both node files just before the visit starts. A test that puts something else in
    // the place of DOOR.SYS must call WriteNodeFiles and StartVisit itself, or its file would be
    // overwritten here.
    void Start(const std::vector<std::string>& arguments = {"0", "_TANGLO.C01"})
    {
        WriteNodeFiles();
        StartVisit(Run, arguments);
    }

    NodeConfig Config;
    std::vector<std::string> DropLines;
    DoorRun Run;
};

TEST_F(VisitStartTest, NodeRunFillsTheVisit)
{
    Start();
    const VisitState& visit = Run.Visit;
    EXPECT_EQ(visit.GameDir, "C:\\GAME\\");
    EXPECT_EQ(visit.VersionText, "v8.20");
    EXPECT_EQ(visit.StartParam, "_TANGLO.C01");
    EXPECT_EQ(visit.CallerName, "JOHN DOE");
    EXPECT_EQ(visit.Drop.CallerName, "JOHN DOE");
    EXPECT_EQ(visit.BbsName, "MY BBS");
    EXPECT_EQ(visit.SysopName, "SAM SYSOP");
    EXPECT_EQ(visit.NodeNumber, 2);
    EXPECT_FALSE(visit.LocalMode);
    EXPECT_EQ(visit.ConnectText, "2400");
    EXPECT_EQ(visit.ProductTitle, "TANGLO");
    EXPECT_EQ(visit.RuleLine, std::string(79, '\xCD'));
    EXPECT_EQ(visit.LocalBackspaceText, "\x1d \x1d");
    EXPECT_EQ(visit.RemoteBackspaceText, "\b \b");
    EXPECT_EQ(visit.CrLfText, "\r\n");
    // The work registered in SetUp ran once, as part of the start.
    EXPECT_EQ(WorkDone(), "start\n");
    EXPECT_TRUE(fake::PortOpenNow());
    EXPECT_EQ(fake::CarrierWatch(), 2);
    EXPECT_FALSE(Run.HoldsLock);
}

// The drop file's node number is a whole number whatever the line holds: a fraction is cut off,
// and a number past the range of one (a hostile drop file) is held at its end instead of
// overflowing.
TEST_F(VisitStartTest, NodeNumberOfTheDropFileIsAWholeNumber)
{
    const struct
    {
        const char* Line;
        int Node;
    } Cases[] = {{"2", 2},
                 {"2.7", 2},
                 {"NODE", 0},
                 {"99999999999999999999", INT_MAX},
                 {"-99999999999999999999", INT_MIN}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Line);
        StartFreshCase();
        // Text that is no number, such as "NODE", counts as 0.
        Line(4) = c.Line;
        Start();
        EXPECT_EQ(Run.Visit.NodeNumber, c.Node);
    }
}

// Only a positive first argument continues a visit: a new visit's time comes from the drop file
// also when the argument is negative.
TEST_F(VisitStartTest, OnlyAPositiveFirstArgumentContinuesAVisit)
{
    for (const char* argument : {"0", "-1"}) {
        SCOPED_TRACE(argument);
        StartFreshCase();
        // No visit file exists here, so taking "-1" for a continued visit would end in run-time
        // error 53 instead of reaching the checks.
        Start({argument, "_TANGLO.C01"});
        EXPECT_FALSE(Run.Visit.IsReturning);
        // The drop file's 3600 seconds become 3599, which is 59 whole minutes.
        EXPECT_GT(MinutesLeft(Run.Visit), 50);
    }
}

TEST_F(VisitStartTest, ShortNodeNumberInTheFileNameGetsItsZero)
{
    const struct
    {
        const char* Argument;
        const char* FileName;
    } Cases[] = {{"_TANGLO.C1", "_TANGLO.C01"},
                 {"_TANGLO.C12", "_TANGLO.C12"},
                 {"_tanglo.c3", "_tanglo.c03"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Argument);
        StartFreshCase();
        // Each case stores its file name in the BBS name, which shows that the record was read
        // from the file with the two-digit number. The zero goes in before a single digit, and the
        // letters keep their case: "_tanglo.c3" becomes "_tanglo.c03".
        Config.BbsName = std::string("BBS OF ") + c.FileName;
        WriteNodeFiles(c.FileName);
        StartVisit(Run, {"0", c.Argument});
        EXPECT_EQ(Run.Visit.StartParam, c.FileName);
        EXPECT_EQ(Run.Visit.BbsName, std::string("BBS OF ") + c.FileName);
    }
}

TEST_F(VisitStartTest, DropFileAfterTheNodeFileNameTakesThePlaceOfTheStoredOne)
{
    const struct
    {
        const char* Argument; // as the launcher passes it, or split over two arguments
        // Arguments after the first are joined with a blank, and the text after the node file's
        // name is the path. The blank inside "/sbbs/node 1/door.sys" therefore stays part of it.
        std::vector<std::string> Arguments;
        const char* StartParam;
        const char* DropFilePath;
    } Cases[] = {
        {"the node's own", {"0", "_TANGLO.C01"}, "_TANGLO.C01", "C:\\BBS\\DOOR.SYS"},
        {"a host path",
         {"0", "_TANGLO.C1 /sbbs/node 1/door.sys"},
         "_TANGLO.C01 /sbbs/node 1/door.sys",
         "/sbbs/node 1/door.sys"},
        {"in two arguments",
         {"0", "_TANGLO.C01", "DOOR01.SYS"},
         "_TANGLO.C01 DOOR01.SYS",
         "DOOR01.SYS"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Argument);
        StartFreshCase();
        WriteNodeFiles();
        fake::PutFile("C:\\BBS\\DOOR.SYS", CrLfLines(DropLines));
        // Changed only after DOOR.SYS was written, so the node's own drop file names JOHN DOE and
        // the other two this caller. The name in the visit then tells which file was read.
        Line(10) = "the one of the visit";
        fake::PutFile("/sbbs/node 1/door.sys", CrLfLines(DropLines));
        // "DOOR01.SYS" is given without a directory and is found in the game directory, while
        // DropFilePath keeps the text as given.
        fake::PutFile("C:\\GAME\\DOOR01.SYS", CrLfLines(DropLines));
        StartVisit(Run, c.Arguments);
        EXPECT_EQ(Run.Visit.StartParam, c.StartParam);
        EXPECT_EQ(Run.Visit.DropFilePath, c.DropFilePath);
        EXPECT_EQ(Run.Visit.CallerName, std::string(c.DropFilePath) == "C:\\BBS\\DOOR.SYS"
                                            ? "JOHN DOE"
                                            : "THE ONE OF THE VISIT");
    }
}

TEST_F(VisitStartTest, TimeLimitComesFromTheDropFile)
{
    // The last two: the time is already up; further back than a day counts as a day back, so
    // that the minutes left stay countable.
    const struct
    {
        const char* SecondsLine;
        const char* MinutesLine;
        // Seconds from noon to the end of the visit. One second is taken off the seconds line:
        // 3600 gives 3599, an end at 43200 + 3599 = 46799. The full 9600 seconds (160 minutes)
        // apply when that line is empty or holds 45 beside 60 minutes, and when the minutes line
        // holds 0, 1 or 1000 beside 3600 seconds. A negative number is kept as time already used
        // up: -120 gives -121.
        double Allowance;
    } Cases[] = {
        {"3600", "60", 3599},   {"9600", "160", 9599},    {"9601", "161", 9600},
        {"3600", "1000", 9600}, {"3600", "0", 9600},      {"3600", "1", 9600},
        {"3600", "2", 3599},    {"45", "60", 9600},       {"", "60", 9600},
        {"-120", "60", -121},   {"-1E+30", "60", -86400},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.SecondsLine) + " / " + c.MinutesLine);
        StartFreshCase();
        Line(18) = c.SecondsLine;
        Line(19) = c.MinutesLine;
        Start();
        EXPECT_DOUBLE_EQ(Run.Visit.VisitEndTime, Now + c.Allowance);
    }
}

TEST_F(VisitStartTest, OnlyNgGivesPlainText)
{
    const struct
    {
        const char* GraphicsLine;
        // The mode is stored as one of two values, not as the line was written: "7E" and an empty
        // line both become "GR". Colour output and the character of the rule line follow from it.
        const char* Mode;
        bool Ansi;
        char RuleCharacter;
    } Cases[] = {
        {"GR", "GR", true, '\xCD'},
        {"NG", "NG", false, '-'},
        {"7E", "GR", true, '\xCD'},
        {"", "GR", true, '\xCD'},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.GraphicsLine);
        StartFreshCase();
        Line(20) = c.GraphicsLine;
        Start();
        EXPECT_EQ(Run.Visit.GraphicsMode, c.Mode);
        EXPECT_EQ(Run.Output.AnsiOn, c.Ansi);
        EXPECT_EQ(Run.Visit.RuleLine, std::string(79, c.RuleCharacter));
    }
}

TEST_F(VisitStartTest, PortOpensWithTheDropFileAndNodeSettings)
{
    const struct
    {
        const char* Name;
        const char* PortLine;
        const char* RateLine;
        const char* BitsLine;
        // "NO" in upper or lower case leaves the drop file's rate in force. A number replaces it
        // for the port alone: with 19200 the port opens at 19200 while ConnectText still says
        // 2400.
        const char* LockedBaud;
        // A code above 100 asks for the fossil driver and carries the BBS type in the rest: 113
        // gives Fossil 1 and type 13, while 13 gives Fossil 0 and the same type.
        std::int16_t TypeCode;
        int Port;
        std::int32_t Rate;
        // Taken from the number at the start of the line, so "8N1" gives 8. Parity follows from
        // it: 7 bits open with parity code 1, 8 bits with 0.
        int DataBits;
        int Parity;
        int Fossil;
        int BbsType;
    } Cases[] = {
        {"plain", "COM1:", "2400", "8", "NO", 1, 1, 2400, 8, 0, 0, 1},
        {"locked rate", "COM2:", "2400", "8", "19200", 1, 2, 19200, 8, 0, 0, 1},
        {"locked lower case no", "COM1", "14400", "8", "no", 1, 1, 14400, 8, 0, 0, 1},
        {"seven bits", "COM3:", "2400", "7", "NO", 1, 3, 2400, 7, 1, 0, 1},
        {"8N1", "COM1:", "2400", "8N1", "NO", 1, 1, 2400, 8, 0, 0, 1},
        {"fossil Renegade", "COM4:", "9600", "8", "38400", 113, 4, 38400, 8, 0, 1, 13},
        {"internal Renegade", "COM1:", "9600", "8", "NO", 13, 1, 9600, 8, 0, 0, 13},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        Line(1) = c.PortLine;
        Line(2) = c.RateLine;
        Line(3) = c.BitsLine;
        Config.LockedBaud = c.LockedBaud;
        Config.BbsTypeCode = c.TypeCode;
        Start();
        const auto opening = fake::LastPortOpening();
        // Must stop the test when no port was opened, because the lines below dereference the
        // optional.
        ASSERT_TRUE(opening.has_value());
        EXPECT_EQ(opening->Port, c.Port);
        EXPECT_EQ(opening->Rate, c.Rate);
        EXPECT_EQ(opening->DataBits, c.DataBits);
        EXPECT_EQ(opening->ParityCode, c.Parity);
        EXPECT_EQ(opening->StopBits, 1);
        EXPECT_EQ(opening->FlowCode, 3);
        EXPECT_EQ(opening->Fossil, c.Fossil);
        EXPECT_EQ(Run.Visit.BbsType, c.BbsType);
        EXPECT_EQ(Run.Visit.ConnectText, c.RateLine);
    }
}

TEST_F(VisitStartTest, PortZeroRunsLocallyWithTheNodeNameAndTime)
{
    for (const char* portLine : {"COM0:", "COM0"}) {
        SCOPED_TRACE(portLine);
        StartFreshCase();
        // Port 0, with or without the colon, makes the visit local but still reads the node's
        // files: the BBS name and the 3599 seconds come from them, unlike a start with "/L" or
        // "*", which gets "DOS" and 9600.
        Line(1) = portLine;
        Start();
        EXPECT_TRUE(Run.Visit.LocalMode);
        EXPECT_EQ(Run.Visit.ComPort, 0);
        EXPECT_EQ(Run.Visit.ConnectText, "Local");
        EXPECT_EQ(Run.Visit.BbsName, "MY BBS");
        EXPECT_DOUBLE_EQ(Run.Visit.VisitEndTime, Now + 3599);
        EXPECT_FALSE(fake::LastPortOpening().has_value());
    }
}

TEST_F(VisitStartTest, SysopWithoutLastNameIsCalledByFirstName)
{
    // This single byte as last name counts as none, and no blank is left after the first name.
    Config.SysopLastName = "\xB0";
    Start();
    EXPECT_EQ(Run.Visit.SysopName, "SAM");
}

TEST_F(VisitStartTest, ChainFileNamesTheCallerOnVbbsAndWwiv)
{
    const struct
    {
        // Types 2 and 14 take the caller from CHAIN.TXT, and so does 114, which is 14 with the
        // fossil mark of 100. Type 1 ignores the file although it is there.
        std::int16_t TypeCode;
        const char* Caller;
    } Cases[] = {{2, "JANE ROE"}, {14, "JANE ROE"}, {114, "JANE ROE"}, {1, "JOHN DOE"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.TypeCode);
        StartFreshCase();
        Config.BbsTypeCode = c.TypeCode;
        // The caller is the third line, put in upper case; the second line is not used.
        fake::PutFile("C:\\BBS\\CHAIN.TXT", "1\r\nJANE\r\njane roe\r\n");
        Start();
        EXPECT_EQ(Run.Visit.CallerName, c.Caller);
        // The name replaces the one in the drop file's record as well, so that both stay the same.
        EXPECT_EQ(Run.Visit.Drop.CallerName, c.Caller);
    }
}

TEST_F(VisitStartTest, ChainFileIsTheOneBesideTheDropFile)
{
    // A WWIV node's drop file by any name: CHAIN.TXT is the file of that name in its directory
    // (in any case); a DOOR32.SYS is read as the launcher converted it, in the game directory.
    const struct
    {
        const char* Name;
        const char* DropFile; // where the drop file's lines are
        const char* Given;    // the drop file named after the node file
        const char* Chain;
    } Cases[] = {
        {"DOOR.SYS", "C:\\BBS\\DOOR.SYS", "", "C:\\BBS\\CHAIN.TXT"},
        {"another name", "C:\\BBS\\NODE2\\MYDOOR.SYS", "C:\\BBS\\NODE2\\MYDOOR.SYS",
         "C:\\BBS\\NODE2\\CHAIN.TXT"},
        {"a host path in lower case", "/bbs/node2/mydoor.sys", "/bbs/node2/mydoor.sys",
         "/bbs/node2/chain.txt"},
        {"DOOR32.SYS", "C:\\GAME\\DOOR01.SYS", "/bbs/temp2/door32.sys", "/bbs/temp2/chain.txt"},
        {"a short name", "C:\\BBS\\D.SYS", "C:\\BBS\\D.SYS", "C:\\BBS\\CHAIN.TXT"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        const fake::FreshCase fresh([this] { SetUp(); });
        Config.BbsTypeCode = 14;
        WriteNodeFiles();
        fake::PutFile(c.DropFile, CrLfLines(DropLines));
        // Put beside the drop file that was named, which for DOOR32.SYS is not the directory its
        // converted lines are read from.
        fake::PutFile(c.Chain, "1\r\nJANE\r\njane roe\r\n");
        const std::string given = c.Given;
        // Without a given path the argument is the node file's name alone, and the drop file path
        // stored in the record serves.
        StartVisit(Run, {"0", given.empty() ? "_TANGLO.C01" : "_TANGLO.C01 " + given});
        EXPECT_EQ(Run.Visit.CallerName, "JANE ROE");
        EXPECT_EQ(Run.Visit.NodeNumber, 2);
    }
}

TEST_F(VisitStartTest, NamesFromOutsideAreCharactersOnly)
{
    // Each control byte of a name becomes "?"; the code page's characters (155 among them)
    // stay. The sysop's name (20 characters in the node's record) matches the caller's when
    // both are cleaned alike.
    for (const HostileName& c : HostileNames) {
        SCOPED_TRACE(c.Kind);
        // Type 1 takes the caller's name from the drop file and type 14 from CHAIN.TXT, so both
        // ways in are held to the same cleaning and cutting.
        for (const std::int16_t typeCode : {1, 14}) {
            SCOPED_TRACE(typeCode);
            StartFreshCase();
            Config.BbsTypeCode = typeCode;
            Config.BbsName = c.Stored;
            Config.SysopFirstName = c.Stored;
            Config.SysopLastName = "\xB0";
            Line(10) = c.Stored;
            // The rate is read from the digits in front and stays 2400, whereas the text shown is
            // the whole line, cleaned and cut.
            Line(2) = "2400" + c.Stored;
            fake::PutFile("C:\\BBS\\CHAIN.TXT", "1\r\nJANE\r\n" + c.Stored + "\r\n");
            Start();
            // A name is cut where it enters, every other line of a drop file at a screen's width.
            EXPECT_EQ(Run.Visit.CallerName, c.Shown.substr(0, LongestCallerName));
            EXPECT_EQ(Run.Visit.Drop.CallerName, c.Shown.substr(0, LongestCallerName));
            EXPECT_EQ(Run.Visit.SysopName, c.Shown.substr(0, 20));
            EXPECT_EQ(Run.Visit.BbsName, c.Shown.substr(0, 30));
            EXPECT_EQ(Run.Visit.ConnectText, ("2400" + c.Shown).substr(0, LongestDropLine));
            EXPECT_EQ(Run.Visit.BaudRate, 2400);
        }
    }
    StartFreshCase();
    Run.Visit.GameDir = "C:\\GAME\\";
    // The start file is a third way in for a name. Only the escape byte turns into "?"; the "[2J"
    // after it is ordinary text and stays, but no longer clears a screen.
    fake::PutFile("C:\\GAME\\_TANGLO.POS", "0\r\n*EVE\x1b[2J\r\n");
    StartVisit(Run, {});
    EXPECT_EQ(Run.Visit.CallerName, "EVE?[2J");
}

TEST_F(VisitStartTest, DropFileBeyondEightyLinesReadsItsFields)
{
    // Must come before the loop, since Line does not extend the vector.
    DropLines.resize(85);
    for (std::size_t n = 22; n <= 85; ++n) {
        Line(n) = "LINE " + std::to_string(n);
    }
    Start();
    EXPECT_EQ(Run.Visit.Drop.ScreenLength, Line(21));
    EXPECT_EQ(Run.Visit.CallerName, "JOHN DOE");
}

// Text from outside is cut where it enters: the name to the longest the screens show, every
// other line of the drop file to a screen's line, the file itself after its first 64 kB (lines
// past it count as missing); what is not a plain file is the access error, not a wait.
TEST_F(VisitStartTest, DropFileTextIsBoundedWhereItEnters)
{
    const std::string longName(5000, 'E');
    Line(10) = longName;
    // The stored text is cut to a screen's line, and the number in front of the blanks is still
    // read as 1.
    Line(4) = "1" + std::string(5000, ' ');
    Start();
    EXPECT_EQ(Run.Visit.CallerName, longName.substr(0, LongestCallerName));
    EXPECT_EQ(Run.Visit.Drop.NodeText.size(), LongestDropLine);
    EXPECT_EQ(Run.Visit.NodeNumber, 1);
    {
        const fake::FreshCase fresh([this] { SetUp(); });
        Config.BbsTypeCode = 14;
        fake::PutFile("C:\\BBS\\CHAIN.TXT", "1\r\nJANE\r\n" + longName + "\r\n");
        Start();
        EXPECT_EQ(Run.Visit.CallerName, longName.substr(0, LongestCallerName));
    }
    {
        const fake::FreshCase fresh([this] { SetUp(); });
        Run.Visit.GameDir = "C:\\GAME\\";
        fake::PutFile("C:\\GAME\\_TANGLO.POS", "0\r\n*" + longName + "\r\n");
        StartVisit(Run, {});
        EXPECT_EQ(Run.Visit.CallerName, longName.substr(0, LongestCallerName));
    }
    {
        const fake::FreshCase fresh([this] { SetUp(); });
        Line(1) = "COM1:" + std::string(LargestDropFile, ' ');
        Start();
        EXPECT_EQ(Run.Visit.Drop.Port.size(), LongestDropLine);
        EXPECT_EQ(Run.Visit.CallerName, "");
    }
    {
        const fake::FreshCase fresh([this] { SetUp(); });
        WriteNodeFiles();
        // Replaces the plain file just written. Start would write that one again, so StartVisit is
        // called directly.
        fake::PutNotPlainFile("C:\\BBS\\DOOR.SYS");
        try {
            StartVisit(Run, {"0", "_TANGLO.C01"});
            ADD_FAILURE() << "a drop file that is no plain file was read";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, 75);
        }
    }
}

TEST_F(VisitStartTest, LocalModes)
{
    const struct
    {
        // "/L" makes the sysop the caller; "*" is followed by a caller's name, and a name split
        // over two arguments is joined with a blank. None of these cases writes node files,
        // because a local start reads neither a node record nor a drop file.
        std::vector<std::string> Arguments;
        const char* Caller;
        const char* Sysop;
    } Cases[] = {
        {{"0", "/L"}, "SYSOP", "SYSOP"},
        {{"0", "*JOHN DOE"}, "JOHN DOE", ""},
        {{"0", "*JOHN", "DOE"}, "JOHN DOE", ""},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Arguments[1]);
        StartFreshCase();
        StartVisit(Run, c.Arguments);
        const VisitState& visit = Run.Visit;
        EXPECT_EQ(visit.CallerName, c.Caller);
        EXPECT_EQ(visit.Drop.CallerName, c.Caller);
        EXPECT_EQ(visit.SysopName, c.Sysop);
        EXPECT_EQ(visit.NodeNumber, 0);
        EXPECT_EQ(visit.Drop.NodeText, "");
        EXPECT_TRUE(visit.LocalMode);
        EXPECT_EQ(visit.BbsName, "DOS");
        EXPECT_EQ(visit.ConnectText, "Local");
        EXPECT_EQ(visit.GraphicsMode, "GR");
        EXPECT_DOUBLE_EQ(visit.VisitEndTime, Now + 9600);
        EXPECT_EQ(fake::CarrierWatch(), 0);
        EXPECT_FALSE(fake::LastPortOpening().has_value());
    }
}

TEST_F(VisitStartTest, ArgumentsOverrideTheStartFile)
{
    // Were this file read, its "/L" would make the caller SYSOP.
    fake::PutFile("C:\\GAME\\_TANGLO.POS", "0\r\n/L\r\n");
    Start({"0", "_TANGLO.C01"});
    EXPECT_EQ(Run.Visit.StartParam, "_TANGLO.C01");
    EXPECT_EQ(Run.Visit.CallerName, "JOHN DOE");
}

TEST_F(VisitStartTest, StartFileServesAStartWithoutArguments)
{
    fake::PutFile("C:\\GAME\\_TANGLO.POS", "0\r\n_TANGLO.C01\r\n");
    // The braces pass an empty list, not the default arguments, so the start file's two lines
    // stand in for the two arguments.
    Start({});
    EXPECT_FALSE(Run.Visit.IsReturning);
    EXPECT_EQ(Run.Visit.StartParam, "_TANGLO.C01");
    EXPECT_EQ(Run.Visit.CallerName, "JOHN DOE");
}

TEST_F(VisitStartTest, CorruptEndTimeInTheVisitFileStillStartsTheVisit)
{
    // However far off, the end lands within half a day ahead and a day back, where the minutes
    // left are counted without overflow (a huge end once came out a huge negative number).
    for (const char* endLine : {" 1E+30 ", " 46d800 ", " 3.402823E+38 ", "-3.402823E+38 "}) {
        SCOPED_TRACE(endLine);
        StartFreshCase();
        // Ten minutes past midnight, so the latest end allowed is 600 + 43200 = 43800 and the
        // earliest 600 - 86400 = -85800.
        fake::SetClock("01-15-1995", 600);
        // The visit file has ten lines: the start parameter, an empty one, the end time, three
        // numbers (3, 25 and 3), the player's name, a number, the graphics mode and a last number.
        fake::PutFile("C:\\GAME\\_TANGLO.TMP", std::string("_TANGLO.C01\r\n\r\n") + endLine +
                                                   "\r\n 3 \r\n 25 \r\n 3 \r\nJOHN DOE\r\n 0 "
                                                   "\r\nGR\r\n 0 \r\n");
        fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
        Start({"1", "_TANGLO.C01"});
        EXPECT_LE(Run.Visit.VisitEndTime, 600 + 43200);
        EXPECT_GE(Run.Visit.VisitEndTime, 600 - 86400);
        // The start asks the caller's terminal, which takes a moment of the clock.
        EXPECT_GE(MinutesLeft(Run.Visit), -1441);
        EXPECT_LE(MinutesLeft(Run.Visit), 720);
    }
}

TEST_F(VisitStartTest, AContinuedVisitNeverHasMoreTimeThanAVisitCan)
{
    // The visit file's end ahead of the clock (a forged or corrupt file) gives at most the 160
    // minutes to which a drop file is held; an end within them is kept.
    const struct
    {
        const char* EndLine;
        // The clock stands at noon, 43200. An end of 52200 is 9000 seconds ahead and is kept;
        // 82800 is 39600 ahead and is held at 9600, which gives 52800.
        double EndTime;
    } Cases[] = {
        {" 82800 ", Now + 9600},  // 11 hours ahead
        {" 172800 ", Now + 9600}, // 36 hours ahead
        {" 1E+30 ", Now + 9600},
        {" 52200 ", Now + 9000},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.EndLine);
        const fake::FreshCase fresh([this] { SetUp(); });
        fake::PutFile("C:\\GAME\\_TANGLO.TMP", std::string("_TANGLO.C01\r\n\r\n") + c.EndLine +
                                                   "\r\n 3 \r\n 25 \r\n 3 \r\nJOHN DOE\r\n 0 "
                                                   "\r\nGR\r\n 0 \r\n");
        fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
        Start({"1", "_TANGLO.C01"});
        EXPECT_LE(Run.Visit.VisitEndTime, c.EndTime + 1);
        EXPECT_GE(Run.Visit.VisitEndTime, c.EndTime - 1);
        EXPECT_LE(MinutesLeft(Run.Visit), 160);
    }
}

TEST_F(VisitStartTest, ContinuedVisitTakesItsValuesFromTheVisitFile)
{
    const struct
    {
        const char* Name;
        const char* EndLine;
        // An end past 86400 belongs to a visit begun the day before. With the clock at 600, 88000
        // becomes 88000 - 86400 = 1600, leaving 1000 seconds.
        double EndTime;
    } Cases[] = {
        {"same day", " 45000.25 ", 45000.25},
        {"begun before midnight", " 88000 ", 88000 - 86400},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        if (std::string(c.Name) == "begun before midnight") {
            fake::SetClock("01-15-1995", 600);
        }
        Line(20) = "NG";
        fake::PutFile("C:\\GAME\\_TANGLO.TMP", std::string("_TANGLO.C01\r\n\r\n") + c.EndLine +
                                                   "\r\n 3 \r\n 25 \r\n 3 \r\nDOE, JOHN\r\n 0 "
                                                   "\r\nNG\r\n 0 \r\n");
        // The lock file holds a caller's name and a node number. Both match this visit, so it
        // counts as the holder.
        fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "JOHN DOE\r\n2\r\n");
        Start({"1", "_TANGLO.C01"});
        EXPECT_DOUBLE_EQ(Run.Visit.VisitEndTime, c.EndTime);
        EXPECT_EQ(Run.Player.FoundRecord, 3);
        EXPECT_EQ(Run.Player.Score, 25);
        EXPECT_EQ(Run.Player.RecordNumber, 3);
        // The player's name comes from the visit file as it stands there and may differ from the
        // caller's, here JOHN DOE.
        EXPECT_EQ(Run.Player.Name, "DOE, JOHN");
        EXPECT_EQ(Run.Visit.GraphicsMode, "NG");
        EXPECT_FALSE(Run.Output.AnsiOn);
        EXPECT_TRUE(Run.HoldsLock);
    }
}

TEST_F(VisitStartTest, ContinuedVisitOwnsOnlyALockNamingIt)
{
    const struct
    {
        const char* Name;
        // An empty optional means that no lock file is written. The visit then does not hold the
        // lock, and continuing does not create a claim to it.
        std::optional<std::string> Lock;
        bool Holds;
    } Cases[] = {
        {"own lock", "JOHN DOE\r\n2\r\n", true},
        {"another node's lock", "ANN\r\n1\r\n", false},
        {"no lock", std::nullopt, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        fake::PutFile("C:\\GAME\\_TANGLO.TMP", "_TANGLO.C01\r\n\r\n 45000 \r\n 3 \r\n 25 \r\n 3 "
                                               "\r\nJOHN DOE\r\n 0 \r\nGR\r\n 0 \r\n");
        if (c.Lock) {
            fake::PutFile("C:\\GAME\\_TANGLO.XYZ", *c.Lock);
        }
        Start({"1", "_TANGLO.C01"});
        EXPECT_EQ(Run.HoldsLock, c.Holds);
    }
}

TEST_F(VisitStartTest, ContinuedVisitWithoutItsWholeVisitFileIsARunTimeError)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> VisitFile;
        // 53 stands for a file that is not there, 62 for one that ends too early; the second case
        // lacks the last of its ten lines.
        int Number;
    } Cases[] = {
        {"no visit file", std::nullopt, 53},
        {"last line missing",
         "_TANGLO.C01\r\n\r\n 45000 \r\n 3 \r\n 25 \r\n 3 \r\nJOHN DOE\r\n 0 \r\nGR\r\n", 62},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        if (c.VisitFile) {
            fake::PutFile("C:\\GAME\\_TANGLO.TMP", *c.VisitFile);
        }
        try {
            Start({"1", "_TANGLO.C01"});
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
            // The error handler has to be ready before the visit file is read, so that these
            // errors already find it.
            EXPECT_TRUE(Run.ErrorHandlerReady);
        }
    }
}

TEST_F(VisitStartTest, MissingHandOverFileStopsWithAPlainNotice)
{
    const struct
    {
        const char* Path;
        const char* Bytes;
    } Files[] = {{"C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\\r\n"},
                 {"C:\\GAME\\_TANGLO.VER", "v8.20\r\n"},
                 {"C:\\GAME\\_TANGLO.POS", "0\r\n/L\r\n"}};
    const struct
    {
        std::size_t Missing;
        const char* Notice;
    } Cases[] = {
        {0, "TANGLO: cannot read _TANGLO.PAT - run TANGLO /I first"},
        {1, "TANGLO: cannot read _TANGLO.VER"},
        {2, "TANGLO: cannot read _TANGLO.POS"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Notice);
        // A bare platform without the files of SetUp, so that exactly one of the three is missing
        // in each case.
        const fake::FreshPlatform platform;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i != c.Missing) {
                fake::PutFile(Files[i].Path, Files[i].Bytes);
            }
        }
        // Static, because the lambda captures nothing and could not reach an ordinary local
        // variable. A static keeps its value between cases, hence the reset on the next line.
        static bool continued;
        continued = false;
        // No arguments are passed, so the start needs _TANGLO.POS as well. Exit code 2 goes with a
        // plain notice; a fatal run-time error ends with 1.
        EXPECT_EQ(RunDoorProgramWith({}, [](DoorRun&) { continued = true; }), 2);
        EXPECT_FALSE(continued);
        EXPECT_NE(ScreenText().find(c.Notice), std::string::npos) << ScreenText();
    }
}

// Without its caller's line the visit cannot go on: the program ends at once, naming the line,
// and takes no lock; a continued visit gives back the lock it was handed.
TEST_F(VisitStartTest, ALineThatCannotBeOpenedStopsTheProgramAtOnce)
{
    const std::string reason = "TANGLO_COM1=/dev/ttyUSB7: No such file or directory";
    const struct
    {
        const char* Name;
        const char* IsReturning;
        std::optional<std::string> Lock;
        // The state of the lock file after the run. Only the continued visit, whose name and node
        // are in the lock, removes it; ANN's stays byte for byte.
        std::optional<std::string> LockAfter;
    } Cases[] = {
        {"new visit", "0", std::nullopt, std::nullopt},
        {"new visit, another node playing", "0", "ANN\r\n1\r\n", "ANN\r\n1\r\n"},
        {"continued visit", "1", "JOHN DOE\r\n2\r\n", std::nullopt},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        StartFreshCase();
        WriteNodeFiles();
        // Written in all three cases, but of use only to the one that continues a visit.
        fake::PutFile("C:\\GAME\\_TANGLO.TMP", "_TANGLO.C01\r\n\r\n 45000 \r\n 3 \r\n 25 \r\n 3 "
                                               "\r\nJOHN DOE\r\n 0 \r\nGR\r\n 0 \r\n");
        if (c.Lock) {
            fake::PutFile("C:\\GAME\\_TANGLO.XYZ", *c.Lock);
        }
        fake::RefusePort(reason);
        static bool continued;
        continued = false;
        EXPECT_EQ(
            RunDoorProgramWith({c.IsReturning, "_TANGLO.C01"}, [](DoorRun&) { continued = true; }),
            2);
        EXPECT_FALSE(continued);
        EXPECT_NE(ScreenText().find("TANGLO: cannot open " + reason), std::string::npos)
            << ScreenText();
        EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.XYZ"), c.LockAfter);
    }
}

TEST_F(VisitStartTest, MissingDropFileEndsWithTheFatalErrorLegibly)
{
    WriteNodeFiles();
    fake::PutFile("C:\\GAME\\_TANGLO.XYZ", "ANN\r\n1\r\n");
    Config.DropFilePath = "C:\\BBS\\NOWHERE\\DOOR.SYS";
    // Written a second time, because WriteNodeFiles stored the record before its path was changed.
    fake::PutFile("C:\\GAME\\_TANGLO.C01", EncodeNodeConfig(Config));
    EXPECT_EQ(RunDoorProgramWith({"0", "_TANGLO.C01"}, [](DoorRun&) {}), 1);
    const std::string screen = ScreenText();
    const auto at = screen.find("Fatal Error: 53 in TANGLO - Please notify SYSOP");
    ASSERT_NE(at, std::string::npos) << screen;
    // Each screen row takes 81 characters in the text, 80 cells and a separator. An offset of 170
    // is row 2, column 8, both counted from 0. The check above keeps a text not found from being
    // used as an index.
    const Cell& first = LocalScreen().Cells[at / 81][at % 81];
    // Equal colours would leave the message on the screen but unreadable.
    EXPECT_NE(first.Fore, first.Back);
    // The visit never took the lock, so another node's lock stays.
    EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.XYZ"), "ANN\r\n1\r\n");
}

} // namespace
