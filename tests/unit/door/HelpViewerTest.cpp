// The help text: loading, preparing, the full-screen viewer and the plain listing.
#include "door/HelpViewer.h"

#include <string>
#include <vector>

#include "door/DoorFixture.h"
#include "door/Pauses.h"
#include "platform/Failures.h"

namespace {

// Drives the help text from file to screen: lines are written to a fake game directory, loaded
// into Run.Help, prepared in place to fixed widths and whole pages of 16 lines, and then shown.
// Loading comes before preparing, and preparing before the full-screen viewer; the plain listing
// is given the file name instead and needs neither step first. Keys and caller bytes are queued
// before the viewer or listing starts, as it reads them while it runs. Results are read back from
// the fake screen by row and column, or from the bytes sent to the caller.
class HelpViewerTest : public DoorFixture
{
  protected:
    // Puts the help file in the game directory and loads and prepares it.
    void LoadHelp(const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const std::string& line : lines) {
            // Every line, the last included, gets its line end, so an empty vector makes an empty
            // file, the zero-line case of the page test.
            bytes += line + "\r\n";
        }
        fake::PutFile("C:\\GAME\\TANGLO.HLP", bytes);
        LoadHelpText(Run, "TANGLO.HLP");
        PrepareHelpText(Run.Help);
    }

    // Queues one key press per character. A key that is itself two characters, such as the local
    // Page Up, would be split here and has to be pressed directly.
    void PressKeys(std::string_view keys)
    {
        for (char key : keys) {
            fake::PressLocalKey(std::string(1, key));
        }
    }

    // Runs the viewer in local mode until the keys pressed run out.
    void ViewUntilKeysRunOut()
    {
        UseLocalMode();
        // With no leaving key queued, the viewer asks for one key too many and the fake throws.
        // The screen then stands as the last key left it, and a key that wrongly closed the viewer
        // would fail here for want of the throw.
        EXPECT_THROW(ShowHelpViewer(Run, "Main"), fake::InputExhausted);
    }
};

// "Line 1" to "Line n".
std::vector<std::string> NumberedLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back("Line " + std::to_string(i));
    }
    return lines;
}

// Text is brought to 79 columns. A heading keeps its leading period and centres the rest: 37 + 5 +
// 37 = 79 for "Intro". A line with bars is filled to 81, since a pair of bars takes two characters
// that are not shown. Address and sender lines stay as they are.
TEST_F(HelpViewerTest, PreparationFillsEachKindOfLine)
{
    const struct
    {
        const char* name;
        std::string line;
        std::string prepared;
    } Cases[] = {
        {"heading", ".Intro", "." + std::string(37, ' ') + "Intro" + std::string(37, ' ')},
        {"empty heading", ".", "." + std::string(79, ' ')},
        {"plain line", "plain", Padded("plain", 79)},
        {"long line", std::string(100, 'x'), std::string(79, 'x')},
        {"empty line", "", std::string(79, ' ')},
        {"bars", "Press |N| now", Padded("Press |N| now", 81)},
        {"single bar", "a|b", Padded("a|b", 81)},
        {"address line", "To     :  SYSOP", "To     :  SYSOP"},
        {"sender line", "  From   :  ME", "  From   :  ME"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        HelpText help;
        help.HelpLines = {c.line};
        // The count is kept apart from the vector, so a text built by hand has to set both.
        help.HelpLineCount = 1;
        PrepareHelpText(help);
        // Only the first line is compared, because preparation also adds blank lines up to a full
        // page.
        EXPECT_EQ(help.HelpLines[0], c.prepared);
    }
}

// The line count is rounded up to a multiple of 16, and an empty file still gives one page: 17
// lines become 32, while 176 are eleven full pages already and gain nothing.
TEST_F(HelpViewerTest, PreparationFillsWholePages)
{
    const struct
    {
        int lines;
        int held;
    } Cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {176, 176}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.lines);
        LoadHelp(NumberedLines(c.lines));
        EXPECT_EQ(Run.Help.HelpLineCount, c.held);
        ASSERT_EQ(Run.Help.HelpLines.size(), static_cast<std::size_t>(c.held));
        // The last line tells whether filler was added: text when the file ended on a page
        // boundary, otherwise 79 blanks.
        EXPECT_EQ(Run.Help.HelpLines.back(), c.held == c.lines
                                                 ? Padded("Line " + std::to_string(c.lines), 79)
                                                 : std::string(79, ' '));
    }
}

// The limit is 20 pages of 16 lines. Only loading runs here, so the last line is compared without
// padding.
TEST_F(HelpViewerTest, LongFileIsCutAt320Lines)
{
    std::string bytes;
    for (int i = 1; i <= 330; ++i) {
        bytes += "L" + std::to_string(i) + "\r\n";
    }
    fake::PutFile("C:\\GAME\\TANGLO.HLP", bytes);
    LoadHelpText(Run, "TANGLO.HLP");
    EXPECT_EQ(Run.Help.HelpLineCount, 320);
    EXPECT_EQ(Run.Help.HelpLines.back(), "L320");
}

TEST_F(HelpViewerTest, MissingHelpFileIsARunTimeError)
{
    // Caught by hand rather than with EXPECT_THROW, so that the error's number is checked as well
    // as its type.
    try {
        LoadHelpText(Run, "TANGLO-S.HLP");
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
    }
}

TEST_F(HelpViewerTest, ViewerMovesByPagesAndLines)
{
    const std::string pageUp = std::string(1, '\0') + "I";
    const struct
    {
        int lines;
        std::string keys;
        const char* pageField;
        const char* lineField;
        const char* topText;
    } Cases[] = {
        {17, "", " 1/2", "0001", "Line 1"},      {17, "N", " 2/2", "0017", "Line 17"},
        {17, "NN", " 2/2", "0017", "Line 17"},   {17, "n", " 2/2", "0017", "Line 17"},
        {32, "D", " 1/2", "0002", "Line 2"},     {32, "DN", " 2/2", "0017", "Line 17"},
        {32, "DDDDP", " 1/2", "0001", "Line 1"}, {32, "P", " 1/2", "0001", "Line 1"},
        {32, "U", " 1/2", "0001", "Line 1"},     {32, "NUU", " 1/2", "0015", "Line 15"},
        {32, "NQ ", " 2/2", "0017", "Line 17"},  {48, "L", " 3/3", "0033", "Line 33"},
        {48, "LD", " 3/3", "0033", "Line 33"},   {48, "LU", " 2/3", "0032", "Line 32"},
        {48, "NNF", " 1/3", "0001", "Line 1"},   {176, "", " 1/11", "0001", "Line 1"},
        {176, "L", "11/11", "0161", "Line 161"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, keys " + c.keys);
        StartFreshCase();
        LoadHelp(NumberedLines(c.lines));
        PressKeys(c.keys);
        ViewUntilKeysRunOut();
        // The field is five columns wide to hold "11/11"; a shorter one such as " 1/2" has to
        // leave a blank behind it.
        EXPECT_EQ(RowFrom(1, 7, 5), Padded(c.pageField, 5));
        EXPECT_EQ(RowFrom(1, 75, 4), c.lineField);
        EXPECT_EQ(Row(3), Padded(c.topText, 80));
    }
}

TEST_F(HelpViewerTest, LastPageOfSeventeenLinesIsFilledWithBlanks)
{
    LoadHelp(NumberedLines(17));
    PressKeys("N");
    ViewUntilKeysRunOut();
    EXPECT_EQ(Row(3), Padded("Line 17", 80));
    for (int row = 4; row <= 18; ++row) {
        EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
    }
}

TEST_F(HelpViewerTest, PageUpOfTheLocalKeyboardActsAsP)
{
    LoadHelp(NumberedLines(32));
    PressKeys("N");
    // The zero byte is built by count because a literal starting with one would convert to an
    // empty string.
    fake::PressLocalKey(std::string(1, '\0') + "I");
    ViewUntilKeysRunOut();
    EXPECT_EQ(RowFrom(1, 75, 4), "0001");
}

// Terminals send different sequences for the same key, and each must move as its letter does: End
// goes to 33 of 48 lines, and Page Up from there to 17. In the split case the ESC arrives alone
// and must wait for its rest instead of leaving the viewer.
TEST_F(HelpViewerTest, ViewerMovesByTheCallersKeys)
{
    const struct
    {
        const char* client;
        std::vector<std::string> typed; // each one read apart, as a network may split them
        const char* lineField;
    } Cases[] = {
        {"SyncTERM Page Down", {"\x1b[U"}, "0017"},
        {"xterm Page Down twice", {"\x1b[6~\x1b[6~"}, "0033"},
        {"PuTTY End, then Page Up", {"\x1b[4~", "\x1b[5~"}, "0017"},
        {"SyncTERM End, then Home", {"\x1b[K\x1b[H"}, "0001"},
        {"xterm down, application cursor mode", {"\x1bOB\x1bOB"}, "0003"},
        {"xterm End and up", {"\x1b[F\x1b[A"}, "0032"},
        {"Page Down split after its ESC", {"\x1b", "[6~"}, "0017"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.client);
        StartFreshCase();
        LoadHelp(NumberedLines(48));
        for (const std::string& part : c.typed) {
            fake::TypeCallerBytes(part);
        }
        // Ends the viewer by a key, so it returns normally and needs no exception to stop it.
        fake::TypeCallerBytes("x");
        ShowHelpViewer(Run, "Main");
        EXPECT_EQ(RowFrom(1, 75, 4), c.lineField);
    }
}

// An ESC that nothing follows is a key of its own. The "n" before it shows that the viewer was
// working and that leaving keeps the last page on the screen.
TEST_F(HelpViewerTest, LoneEscapeOfTheCallerLeavesTheViewer)
{
    LoadHelp(NumberedLines(32));
    fake::TypeCallerBytes("n");
    fake::TypeCallerBytes("\x1b");
    ShowHelpViewer(Run, "Main");
    EXPECT_EQ(RowFrom(1, 75, 4), "0017");
}

TEST_F(HelpViewerTest, ViewerScreenLayout)
{
    LoadHelp({".Intro", "Press |N| for next", "a|b", "plain"});
    PressKeys("X");
    UseLocalMode();
    ShowHelpViewer(Run, "Main");
    // The viewer leaves the listing mode at nonstop when it returns.
    EXPECT_EQ(Run.ListingMode, Listing::Nonstop);

    // The parts add up to 79 columns: 10 + 16 + 26 + 17 + 10. The page field therefore starts at
    // column 7, the title at 27 and the line number at 75, the positions the other tests read.
    EXPECT_EQ(RowFrom(1, 1, 79), " Page  1/1" + std::string(16, ' ') +
                                     "     Tanglo Help File     " + std::string(17, ' ') +
                                     "Line 0001 ");
    EXPECT_EQ(CellAt(1, 1).Back, 1);
    EXPECT_EQ(CellAt(1, 27).Fore, 14);
    EXPECT_EQ(CellAt(1, 79).Back, 1);
    EXPECT_EQ(RowFrom(2, 1, 79), std::string(79, '\xcd'));
    EXPECT_EQ(RowFrom(19, 1, 79), std::string(79, '\xcd'));
    EXPECT_EQ(RowFrom(20, 1, 78), " [N]ext   [P]revious   [F]irst   [L]ast   Scroll [U]p   "
                                  "Scroll [D]own   e[X]it");

    // A heading is centred in bright red.
    EXPECT_EQ(Row(3), std::string(37, ' ') + "Intro" + std::string(38, ' '));
    // Column 38 is the first letter after the 37 blanks; the heading's period is not shown.
    EXPECT_EQ(CellAt(3, 38).Fore, 12);
    // The text between two bars is yellow, the rest bright cyan; the bars are not shown.
    EXPECT_EQ(Row(4), Padded("Press N for next", 80));
    EXPECT_EQ(CellAt(4, 1).Fore, 11);
    // With the bars gone, "N" stands in column 7 of "Press N for next".
    EXPECT_EQ(CellAt(4, 7).Fore, 14);
    EXPECT_EQ(CellAt(4, 9).Fore, 11);
    EXPECT_EQ(CellAt(4, 79).Fore, 11);
    // A single bar is ordinary text.
    EXPECT_EQ(Row(5), Padded("a|b", 80));
    EXPECT_EQ(CellAt(5, 2).Fore, 11);
    EXPECT_EQ(Row(6), Padded("plain", 80));
    EXPECT_EQ(CellAt(6, 1).Fore, 11);
}

TEST_F(HelpViewerTest, SysopTopicTitle)
{
    LoadHelp(NumberedLines(3));
    PressKeys("X");
    UseLocalMode();
    ShowHelpViewer(Run, "Sysop");
    // This title is also 26 wide, so it fills the same columns as the main one.
    EXPECT_EQ(RowFrom(1, 27, 26), " Tanglo - Sysop Help File ");
}

TEST_F(HelpViewerTest, CallerSeesTheViewerInAnsi)
{
    LoadHelp({".Intro", "Press |N| for next", "plain"});
    fake::TypeCallerBytes("p");
    fake::TypeCallerBytes("\x1b");
    ShowHelpViewer(Run, "Main");
    const std::string sent = Sent();
    const std::string reset = Esc("[1;37;40m");
    const std::string cyan = Esc("[1;36;40m");
    // Each part is looked for on its own, so their order is not checked. The frame is sent with
    // blanks where the numbers go, and these follow by cursor position. The line with bars comes
    // to 6 + 1 + 9 + 63 = 79 shown characters.
    for (const std::string& part : {
             Esc("[1;37;44m") + " Page" + std::string(21, ' ') + reset,
             Esc("[1;33;44m") + "     Tanglo Help File     " + reset,
             Esc("[3;1H") + Esc("[1;31;40m") + std::string(37, ' ') + "Intro" +
                 std::string(37, ' ') + "\r\n",
             cyan + "Press " + Esc("[1;33;40m") + "N" + cyan + " for next" + std::string(63, ' ') +
                 "\r\n",
             cyan + Padded("plain", 79) + "\r\n",
             Esc("[19;1H") + reset + std::string(79, '\xcd') + "\r\n",
             Esc("[1;7H") + Esc("[1;37;44m") + " 1/1" + reset,
             Esc("[1;75H") + Esc("[1;37;44m") + "0001" + reset,
             Esc("[20;79H") + Esc("[1;37;44m") + " " + reset + Esc("[20;79H"),
         }) {
        EXPECT_NE(sent.find(part), std::string::npos) << part;
    }
    // "P" on the first line of the first page draws nothing again.
    EXPECT_EQ(CountOf(sent, "Intro"), 1);
}

TEST_F(HelpViewerTest, PlainListingPausesByTheCallersScreen)
{
    UsePlainColours(Run.Output);
    Run.Visit.Drop.ScreenLength = "25";
    std::string bytes = ".Heading\r\n";
    for (int i = 2; i <= 60; ++i) {
        // Adding 100 gives every number three digits, so no label is the beginning of another.
        bytes += "L" + std::to_string(100 + i) + " |x|\r\n";
    }
    fake::PutFile("C:\\GAME\\TANGLO.HLP", bytes);
    // One Enter for each of the two pauses expected.
    fake::TypeCallerBytes("\r");
    fake::TypeCallerBytes("\r");
    ListHelpFile(Run, "Main", "TANGLO.HLP");
    const std::string sent = Sent();

    EXPECT_NE(sent.find("\x0cTanglo - Help File\r\nHeading\r\nL102 |x|\r\n"), std::string::npos);
    const auto first = sent.find("More: [");
    const auto second = sent.find("More: [", first + 1);
    ASSERT_NE(second, std::string::npos);
    // The title line and the start count make two: the first pause follows file line 21.
    EXPECT_LT(sent.find("L121 "), first);
    EXPECT_GT(sent.find("L122 "), first);
    EXPECT_LT(sent.find("L144 "), second);
    EXPECT_GT(sent.find("L145 "), second);
    EXPECT_NE(sent.find("L160 "), std::string::npos);
    EXPECT_EQ(CountOf(sent, "More: ["), 2);
}

TEST_F(HelpViewerTest, StopAtTheFirstPauseEndsTheListing)
{
    Run.Visit.Drop.ScreenLength = "25";
    std::string bytes;
    for (int i = 1; i <= 60; ++i) {
        bytes += "L" + std::to_string(100 + i) + "\r\n";
    }
    fake::PutFile("C:\\GAME\\TANGLO-S.HLP", bytes);
    fake::TypeCallerBytes("s");
    ListHelpFile(Run, "Sysop", "TANGLO-S.HLP");
    const std::string sent = Sent();
    EXPECT_NE(sent.find(Esc("[1;37;40m") + "Tanglo - Sysop Help File\r\n"), std::string::npos);
    EXPECT_NE(sent.find(Esc("[1;33;40m") + "L121\r\n"), std::string::npos);
    EXPECT_EQ(sent.find("L122"), std::string::npos);
    EXPECT_EQ(Run.ListingMode, Listing::Stopped);
}

} // namespace
