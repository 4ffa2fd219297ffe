// The drop files that the launcher converts, with the bytes that BBS software writes: DOOR32.SYS
// as Synchronet, Mystic, ENiGMA, Magicka, WWIV and x84 fill it, DORINFO files with and without
// the ",N,8,1" of the rate line and with the name lines of software that knows only a handle,
// and the DORINFO names that multi-node software uses.
#include "launcher/DropFiles.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "door/HostileNames.h"
#include "platform/Failures.h"
#include "platform/PlainNames.h"
#include "platform/TextLines.h"
#include "platform/crossing/CrossingFiles.h"

namespace {

using NumberedLines = std::vector<std::pair<int, std::string>>;

// The 60 lines with those named set, the rest empty.
std::vector<std::string> DoorSys(const NumberedLines& set)
{
    std::vector<std::string> lines(DoorSysLineCount);
    for (const auto& [number, text] : set) {
        // The tables number the lines from 1, as the format does, while the vector counts from 0,
        // so {10, "Johnny"} lands at index 9. A number below 1 or above the line count would write
        // outside the vector, as operator[] checks nothing.
        lines[static_cast<std::size_t>(number - 1)] = text;
    }
    return lines;
}

std::string DescribeDifference(const std::vector<std::string>& got,
                               const std::vector<std::string>& expected)
{
    std::string text;
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string a = i < got.size() ? got[i] : "<none>";
        const std::string b = i < expected.size() ? expected[i] : "<none>";
        if (a != b) {
            text += "line " + std::to_string(i + 1) + ": \"" + a + "\", expected \"" + b + "\"\n";
        }
    }
    return text;
}

TEST(DropFilesTest, Door32AsHostsWriteItBecomesTheSixtyLineDropFile)
{
    const struct
    {
        const char* Host;
        const char* Bytes;
        Door32LineType LineType;
        long Handle;
        // Lines that are not listed must come out empty, because the whole lists are compared and
        // not just the numbers named here.
        NumberedLines Expected; // for a caller who is not local
    } Cases[] = {
        {"Synchronet, standard I/O (native: LF line ends)",
         "0\n-1\n38400\nSynchronet BBS for Linux Version 3.20a\n7\nJohn Doe\nJohnny\n50\n59\n1\n"
         "1\n",
         Door32LineType::Local,
         -1,
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "1"},
          {10, "Johnny"},
          {15, "50"},
          {18, "3540"},
          {19, "59"},
          {20, "GR"},
          {21, "24"},
          {36, "Johnny"}}},
        {"Synchronet, socket door",
         "2\n5\n38400\nSynchronet BBS for Linux Version 3.20a\n7\nJohn Doe\nJohnny\n50\n59\n1\n"
         "12\n",
         Door32LineType::Telnet,
         5,
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "12"},
          {10, "Johnny"},
          {15, "50"},
          {18, "3540"},
          {19, "59"},
          {20, "GR"},
          {21, "24"},
          {36, "Johnny"}}},
        {"Mystic, telnet (CR LF)",
         "2\r\n6\r\n38400\r\nMystic BBS v1.12 A48\r\n1\r\nJames "
         "Coyle\r\ng00r00\r\n255\r\n58\r\n1\r\n"
         "1\r\n",
         Door32LineType::Telnet,
         6,
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "1"},
          {10, "g00r00"},
          {15, "255"},
          {18, "3480"},
          {19, "58"},
          {20, "GR"},
          {21, "24"},
          {36, "g00r00"}}},
        {"ENiGMA, telnet without a handle",
         "2\r\n-1\r\n115200\r\nThe Board\r\n3\r\nJohn Doe\r\nzed\r\n30\r\n546\r\n1\r\n2\r\n",
         Door32LineType::Telnet,
         -1,
         {{1, "COM1:"},
          {2, "115200"},
          {3, "8"},
          {4, "2"},
          {10, "zed"},
          {15, "30"},
          {18, "32760"},
          {19, "546"},
          {20, "GR"},
          {21, "24"},
          {36, "zed"}}},
        {"Magicka, an ASCII caller",
         "2\r\n4\r\n38400\r\nMagicka 0.14\r\n2\r\nJohn Doe\r\njohnd\r\n10\r\n60\r\n0\r\n3\r\n",
         Door32LineType::Telnet,
         4,
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "3"},
          {10, "johnd"},
          {15, "10"},
          {18, "3600"},
          {19, "60"},
          {20, "NG"},
          {21, "24"},
          {36, "johnd"}}},
        {"WWIV, which writes seconds where the minutes belong",
         "0\n0\n38400\nWWIV 5.4.0\n1\nJohn Doe\nJOHNNY\n10\n3540\n1\n1\n",
         Door32LineType::Local,
         0,
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "1"},
          {10, "JOHNNY"},
          {15, "10"},
          {18, "212400"},
          {19, "3540"},
          {20, "GR"},
          {21, "24"},
          {36, "JOHNNY"}}},
        {"x84, the last line ended by LF alone; blanks around numbers",
         "0\r\n0\r\n57600\r\nx/84\r\n3\r\nzed zed\r\n\r\n30\r\n 256 \r\n1\r\n1\n",
         Door32LineType::Local,
         0,
         {{1, "COM1:"},
          {2, "57600"},
          {3, "8"},
          {4, "1"},
          {10, "zed zed"},
          {15, "30"},
          {18, "15360"},
          {19, "256"},
          {20, "GR"},
          {21, "24"}}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Host);
        // The cases mix LF and CR LF line ends, one of them within a single file, so the split
        // must accept both. The path plays no part in the result; it is what an error would name.
        const Door32Record record = ReadDoor32(SplitTextLines(c.Bytes), "/bbs/door32.sys");
        EXPECT_EQ(record.LineType, c.LineType);
        EXPECT_EQ(record.Handle, c.Handle);
        const std::vector<std::string> expected = DoorSys(c.Expected);
        // The port follows this flag and not the record's line type: the first case is
        // Door32LineType::Local and still expects COM1: here.
        const std::vector<std::string> remote = DoorSysFromDoor32(record, false);
        EXPECT_EQ(remote, expected) << DescribeDifference(remote, expected);
        // A local caller differs only in the port.
        std::vector<std::string> local = expected;
        // The copy of the expected lines keeps the other 59 as they are, so the comparison also
        // proves that nothing else depends on the flag.
        local[0] = "COM0:";
        EXPECT_EQ(DoorSysFromDoor32(record, true), local);
    }
}

// Two kinds of failure are told apart by their number: 62 where there are fewer than eleven lines,
// 13 where a line is there but its value cannot be taken. The DOOR.SYS case has exactly eleven
// lines, so the count lets it pass and the line type has to give it away.
TEST(DropFilesTest, ShortOrMalformedDoor32IsARunTimeErrorNamingTheFile)
{
    // Some cases are cut from this text. Dropping the last two characters takes away the node line
    // and leaves ten lines; substr(1) drops the line type alone, and substr(4) drops the line type
    // and the handle with their line ends.
    const std::string good = "2\n5\n38400\nBBS\n1\nJohn Doe\nJohnny\n50\n59\n1\n1\n";
    const struct
    {
        const char* Name;
        std::string Bytes;
        int Number;
        // It is searched for within the reason, so the rest of the wording may change without
        // breaking the test.
        const char* Reason; // a part of it
    } Cases[] = {
        {"empty", "", 62, "11 lines, this one 0"},
        {"ten lines", good.substr(0, good.size() - 2), 62, "this one 10"},
        {"a DOOR.SYS by mistake", "COM1:\n19200\n8\n1\n19200\nY\nY\nY\nY\nJOHN\nHERE\n", 13,
         "line 1 (the line type) is \"COM1:\""},
        {"line type 3", "3" + good.substr(1), 13, "not 0, 1 or 2"},
        {"a handle that is no number", "2\nsock\n" + good.substr(4), 13,
         "line 2 (the line's handle) is \"sock\""},
        {"no rate", "2\n5\n\nBBS\n1\nJohn Doe\nJohnny\n50\n59\n1\n1\n", 13, "line 3 (the rate)"},
        {"no caller", "2\n5\n38400\nBBS\n1\n \n\n50\n59\n1\n1\n", 13, "name no caller"},
        {"minutes in words", "2\n5\n38400\nBBS\n1\nJohn\nJohnny\n50\nsixty\n1\n1\n", 13,
         "line 9 (the minutes left)"},
        {"no emulation", "2\n5\n38400\nBBS\n1\nJohn\nJohnny\n50\n59\nANSI\n1\n", 13,
         "line 10 (the emulation)"},
        {"node in words", "2\n5\n38400\nBBS\n1\nJohn\nJohnny\n50\n59\n1\none\n", 13,
         "line 11 (the node)"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadDoor32(SplitTextLines(c.Bytes), "/bbs/node1/door32.sys");
            // Without this a reader that accepts the bad file would pass, since the checks in the
            // handler would never run.
            ADD_FAILURE() << "read without complaint";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
            EXPECT_EQ(error.File, "/bbs/node1/door32.sys");
            EXPECT_NE(error.Reason.find(c.Reason), std::string::npos) << error.Reason;
        }
    }
    // The control for the cases cut from this text: if it were refused itself, they could fail for
    // a reason other than the one they name.
    EXPECT_NO_THROW(ReadDoor32(SplitTextLines(good), "x"));
}

TEST(DropFilesTest, DorinfoAsHostsWriteItBecomesTheSixtyLineDropFile)
{
    const struct
    {
        const char* Host;
        const char* Bytes;
        const char* NodeText;
        NumberedLines Expected;
    } Cases[] = {
        {"Synchronet (upper case, LF line ends)",
         "THE BOARD\nSAM\nSYSOP\nCOM1\n38400 BAUD,N,8,1\n0\nJOHN\nDOE\nSPRINGFIELD, "
         "IL\n1\n50\n59\n",
         "03",
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "3"},
          {10, "JOHN DOE"},
          {11, "SPRINGFIELD, IL"},
          {14, "THE BOARD"},
          {15, "50"},
          {18, "3540"},
          {19, "59"},
          {20, "GR"},
          {21, "24"},
          {35, "SAM"}}},
        {"ENiGMA: a bare rate and the handle as both names",
         "The Board\r\nsam\r\nsam\r\nCOM1\r\n57600\r\n0\r\nzed\r\nzed\r\nHere\r\n1\r\n30\r\n546\r\n"
         "-1\r\n",
         "02",
         {{1, "COM1:"},
          {2, "57600"},
          {3, "8"},
          {4, "2"},
          {10, "zed"},
          {11, "Here"},
          {14, "The Board"},
          {15, "30"},
          {18, "32760"},
          {19, "546"},
          {20, "GR"},
          {21, "24"},
          {35, "sam"}}},
        {"x84: the same, its last line ended by LF alone",
         "x/84\r\nsam\r\nsam\r\nCOM1\r\n57600\r\n0\r\nzed\r\nzed\r\n\r\n1\r\n30\r\n256\r\n-1\n",
         "01",
         {{1, "COM1:"},
          {2, "57600"},
          {3, "8"},
          {4, "1"},
          {10, "zed"},
          {14, "x/84"},
          {15, "30"},
          {18, "15360"},
          {19, "256"},
          {20, "GR"},
          {21, "24"},
          {35, "sam"}}},
        {"Magicka",
         "The Board\r\nSam\r\nSysop\r\nCOM1\r\n38400 "
         "BAUD,N,8,1\r\n0\r\nJohn\r\nDoe\r\nHere\r\n1\r\n"
         "10\r\n60\r\n-1\r\n",
         "04",
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "4"},
          {10, "John Doe"},
          {11, "Here"},
          {14, "The Board"},
          {15, "10"},
          {18, "3600"},
          {19, "60"},
          {20, "GR"},
          {21, "24"},
          {35, "Sam"}}},
        {"WWIV with aliases: the sysop's whole name, the alias and an empty last name",
         "The Board\nSam Sysop\n\nCOM1\n38400 BAUD,N,8,1\n0\nJOHNNY\n\n\n0\n10\n59\n",
         "01",
         {{1, "COM1:"},
          {2, "38400"},
          {3, "8"},
          {4, "1"},
          {10, "JOHNNY"},
          {14, "The Board"},
          {15, "10"},
          {18, "3540"},
          {19, "59"},
          {20, "NG"},
          {21, "24"},
          {35, "Sam Sysop"}}},
        {"WWIV for a local caller",
         "The Board\nSam Sysop\n\nCOM0\n0 BAUD,N,8,1\n0\nSYSOP\n\n\n1\n255\n60\n",
         "01",
         {{1, "COM0:"},
          {2, "0"},
          {3, "8"},
          {4, "1"},
          {10, "SYSOP"},
          {14, "The Board"},
          {15, "255"},
          {18, "3600"},
          {19, "60"},
          {20, "GR"},
          {21, "24"},
          {35, "Sam Sysop"}}},
        {"a local caller on a port written with its colon, no last name, no graphics",
         "B\r\nS\r\nSYSOP\r\nCOM1:\r\n0 BAUD\r\n0\r\nMARY\r\n\r\nHERE\r\n0\r\n10\r\n30\r\n",
         "03",
         {{1, "COM0:"},
          {2, "0"},
          {3, "8"},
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
        {"rate words without the ,N,8,1 part; 7 bits with it",
         "B\nS\n\nCOM2\n2400 BAUD\n0\nANN\nLEE\nX\n1\n5\n10\n",
         "12",
         {{1, "COM2:"},
          {2, "2400"},
          {3, "8"},
          {4, "12"},
          {10, "ANN LEE"},
          {11, "X"},
          {14, "B"},
          {15, "5"},
          {18, "600"},
          {19, "10"},
          {20, "GR"},
          {21, "24"},
          {35, "S"}}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Host);
        // The port is written with one colon whether or not the host wrote it: COM1 and COM1: both
        // end in a single one. A rate line without the part after the comma falls back to 8 data
        // bits.
        const std::vector<std::string> got =
            DoorSysFromDorinfo(SplitTextLines(c.Bytes), c.NodeText, "x");
        const std::vector<std::string> expected = DoorSys(c.Expected);
        EXPECT_EQ(got, expected) << DescribeDifference(got, expected);
    }
    // The cases above all expect 8 data bits, which is also the fallback, so only a 7 shows that
    // the digit is really read from the rate line. The small letters of "baud" must not matter
    // either.
    const std::vector<std::string> sevenBits = DoorSysFromDorinfo(
        SplitTextLines("B\nS\n\nCOM1\n14400 baud,E,7,1\n0\nA\n\nX\n1\n5\n10\n"), "01", "x");
    EXPECT_EQ(sevenBits[1], "14400");
    EXPECT_EQ(sevenBits[2], "7");
}

// Fractions are cut and not rounded: 0.999 minutes are 59.94 seconds and give 59. Yet a plain
// multiply and cut in binary floating point would go wrong, since 2.05 * 60 comes out just below
// 123 and would be cut to 122. The case 2.05 guards against that.
TEST(DropFilesTest, DorinfoMinutesLeftBecomeWholeSeconds)
{
    const struct
    {
        const char* Minutes;
        const char* Seconds;
    } Cases[] = {{"45", "2700"},  {"0.35", "21"}, {"2.05", "123"}, {"1.05", "63"},
                 {"0.999", "59"}, {"2.5", "150"}, {"", "0"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Minutes);
        const std::vector<std::string> got = DoorSysFromDorinfo(
            SplitTextLines(std::string("B\nS\n\nCOM1\n2400\n0\nANN\nLEE\nX\n1\n5\n") + c.Minutes +
                           "\n"),
            "01", "x");
        // This one is fatal because the next two lines index the list and would read past the end
        // of a shorter one.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(DoorSysLineCount));
        EXPECT_EQ(got[17], c.Seconds);
        EXPECT_EQ(got[18], c.Minutes);
    }
}

TEST(DropFilesTest, HostileNamesBecomeCharactersInTheDropFileMade)
{
    for (const HostileName& name : HostileNames) {
        SCOPED_TRACE(name.Kind);
        // Stored is what goes into the file and Shown is what must come out, in the record as well
        // as in the lines made from it.
        const std::string& typed = name.Stored;
        // The name is placed in the BBS name, the real name, the alias and the security level,
        // which are the free texts of the format. The numbers stay valid, so that the reader does
        // not stop before the names are reached.
        const Door32Record record =
            ReadDoor32(SplitTextLines("2\n5\n38400\n" + typed + " BBS\n1\n" + typed + "\n" + typed +
                                      "\n" + typed + "\n59\n1\n1\n"),
                       "x");
        const std::string& shown = name.Shown;
        EXPECT_EQ(record.BbsId, shown + " BBS");
        EXPECT_EQ(record.RealName, shown);
        EXPECT_EQ(record.Alias, shown);
        EXPECT_EQ(record.SecurityLevel, shown);
        const std::vector<std::string> door32 = DoorSysFromDoor32(record, false);
        EXPECT_EQ(door32[9], shown);
        EXPECT_EQ(door32[35], shown);

        const std::vector<std::string> dorinfo =
            DoorSysFromDorinfo(SplitTextLines(typed + " BBS\n" + typed + "\nSYSOP\nCOM1" + typed +
                                              "\n38400\n0\n" + typed + "\n" + typed + "Y\n" +
                                              typed + "\n1\n" + typed + "\n59" + typed + "\n"),
                               "01", "x");
        EXPECT_EQ(dorinfo[13], shown + " BBS");
        EXPECT_EQ(dorinfo[34], shown);
        EXPECT_EQ(dorinfo[0], "COM1" + shown + ":");
        EXPECT_EQ(dorinfo[9], shown + " " + shown + "Y");
        EXPECT_EQ(dorinfo[10], shown);
        EXPECT_EQ(dorinfo[14], shown);
        EXPECT_EQ(dorinfo[18], "59" + shown);
        EXPECT_EQ(dorinfo[17], "3540");
    }
}

// The order is the last digit of the node, its hexadecimal form from node 10 on, a letter that
// counts A from node 11, and DORINFO1.DEF at the end. Node 12 gives 2, C, B and 1. A name is not
// repeated, so node 11, whose last digit is 1, has no second DORINFO1.DEF. Node 36 reaches the
// letter Z, and node 37 has no letter name.
TEST(DropFilesTest, DorinfoNamesForTheNodeInTheirOrder)
{
    const struct
    {
        int Node;
        const char* NodeText;
        std::vector<std::string> Names;
    } Cases[] = {
        {1, "01", {"DORINFO1.DEF"}},
        {3, "03", {"DORINFO3.DEF", "DORINFO1.DEF"}},
        {10, "10", {"DORINFO0.DEF", "DORINFOA.DEF", "DORINFO1.DEF"}},
        {11, "11", {"DORINFO1.DEF", "DORINFOB.DEF", "DORINFOA.DEF"}},
        {12, "12", {"DORINFO2.DEF", "DORINFOC.DEF", "DORINFOB.DEF", "DORINFO1.DEF"}},
        {15, "15", {"DORINFO5.DEF", "DORINFOF.DEF", "DORINFOE.DEF", "DORINFO1.DEF"}},
        {16, "16", {"DORINFO6.DEF", "DORINFO10.DEF", "DORINFOF.DEF", "DORINFO1.DEF"}},
        {36, "36", {"DORINFO6.DEF", "DORINFO24.DEF", "DORINFOZ.DEF", "DORINFO1.DEF"}},
        {37, "37", {"DORINFO7.DEF", "DORINFO25.DEF", "DORINFO1.DEF"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Node);
        EXPECT_EQ(DorinfoFileNames(c.Node, c.NodeText), c.Names);
    }
}

TEST(DropFilesTest, PathsAndTheDoor32Name)
{
    // The separator stays on the directory part, of either kind, so that a file name can be
    // appended directly. A bare file name has no directory part, which leaves the appended name
    // relative.
    EXPECT_EQ(DirectoryPart("C:\\BBS\\NODE1\\DOOR.SYS"), "C:\\BBS\\NODE1\\");
    EXPECT_EQ(DirectoryPart("/sbbs/node1/door32.sys"), "/sbbs/node1/");
    EXPECT_EQ(DirectoryPart("DOOR.SYS"), "");
    // Letter case does not matter, and only the last part of the path is compared.
    for (const char* path :
         {"door32.sys", "/bbs/node1/door32.sys", "C:\\BBS\\DOOR32.SYS", "/bbs/Door32.Sys"}) {
        EXPECT_TRUE(NamesDoor32(path)) << path;
    }
    // Each of these defeats a simpler search: the name as a directory, as the end of a longer
    // name, and as the start of one.
    for (const char* path :
         {"door.sys", "/bbs/door32.sys/door.sys", "/bbs/xdoor32.sys", "DOOR32.SYS.BAK", ""}) {
        EXPECT_FALSE(NamesDoor32(path)) << path;
    }
}

} // namespace
