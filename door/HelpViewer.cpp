// The door's help text: loaded from a help file, prepared for display, shown in the
// full-screen viewer (ANSI callers) or as a plain paged listing.
#include "door/HelpViewer.h"

#include <algorithm>
#include <string>

#include "door/Dialogue.h"
#include "door/DoorRun.h"
#include "door/Pauses.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/StatusBar.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"

namespace {

// The table holds at most this many lines; a longer file is shown up to here.
constexpr std::size_t MostHelpLines = 320;
// Help fills rows 3 to 18, between the header and the rule on row 19. The literal 15 in the
// position sums below is this number less one, and row 19 depends on it too, so they have to
// change together.
constexpr int LinesPerPage = 16;
constexpr int FirstHelpRow = 3;
// The bracketed letters are the keys that MoveViewer acts on, except X, which ShowHelpViewer
// handles itself. The text is 79 columns wide.
const std::string_view KeyLegend = " [N]ext   [P]revious   [F]irst   [L]ast   Scroll [U]p   "
                                   "Scroll [D]own   e[X]it ";

// TopLine counts from 1 and stays at 1 or above. Page follows from TopLine and is worked out again
// before each key is read.
struct ViewerPosition
{
    int TopLine = 1;
    int Page = 1;
    int PageCount = 1;
};

bool IsHeading(std::string_view line);
bool IsAddressLine(std::string_view line);
std::string ViewerTitle(std::string_view topic);
std::string ListingTitle(std::string_view topic);
std::string CentredInField(std::string_view text, std::size_t width);
void DrawViewerFrame(DoorRun& run, std::string_view topic);
void DrawHelpPage(DoorRun& run, int topLine);
void WriteHelpLine(DoorRun& run, const std::string& line);
void ShowViewerPosition(DoorRun& run, ViewerPosition& position);
bool MoveViewer(const HelpText& help, ViewerPosition& position, const std::string& key);

// The leading dot is a marker that stays on the line through the preparation; whoever writes the
// line strips it.
bool IsHeading(std::string_view line)
{
    return !line.empty() && line[0] == '.';
}

// Lines of a message header, which the preparation leaves exactly as written.
bool IsAddressLine(std::string_view line)
{
    return line.find("To     :") != std::string_view::npos ||
           line.find("From   :") != std::string_view::npos;
}

std::string ViewerTitle(std::string_view topic)
{
    return topic == "Sysop" ? "Tanglo - Sysop Help File" : "Tanglo Help File";
}

std::string ListingTitle(std::string_view topic)
{
    return topic == "Sysop" ? "Tanglo - Sysop Help File" : "Tanglo - Help File";
}

// The text with blanks either side that fill the field; an odd blank goes to the right.
std::string CentredInField(std::string_view text, std::size_t width)
{
    if (text.size() >= width) {
        return std::string(text.substr(0, width));
    }
    const std::size_t left = (width - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) +
           std::string(width - text.size() - left, ' ');
}

void DrawViewerFrame(DoorRun& run, std::string_view topic)
{
    // The three pieces are 26, 26 and 27 columns wide, 79 together. ShowViewerPosition relies on
    // this layout: the page numbers go to column 7, after " Page", and the line number to column
    // 75, after "Line".
    WriteColoured(run.Output, run.Visit, " Page" + std::string(21, ' '), Colour::WhiteOnBlue);
    WriteColoured(run.Output, run.Visit, CentredInField(ViewerTitle(topic), 26),
                  Colour::YellowOnBlue);
    WriteColoured(run.Output, run.Visit, std::string(17, ' ') + "Line" + std::string(6, ' '),
                  Colour::WhiteOnBlue);
    WriteLine(run, "");
    WriteColoured(run.Output, run.Visit, run.Visit.RuleLine, Colour::BrightWhite);
    WriteLine(run, "");

    MoveCursor(run.Output, run.Visit, 19, 1);
    WriteColoured(run.Output, run.Visit, run.Visit.RuleLine, Colour::BrightWhite);
    WriteLine(run, "");
    WriteColoured(run.Output, run.Visit, KeyLegend, Colour::WhiteOnBlue);
}

void DrawHelpPage(DoorRun& run, int topLine)
{
    const HelpText& help = run.Help;
    MoveCursor(run.Output, run.Visit, FirstHelpRow, 1);
    for (int i = 0; i < LinesPerPage; ++i) {
        // Each help line takes its own row of the local screen.
        MoveLocalCursor(FirstHelpRow + i, 1);
        // Turns the line number into an index: with topLine 17, the first row shows HelpLines[16].
        // Past the end of the text a row of blanks overwrites what stood there before.
        const std::size_t index = static_cast<std::size_t>(topLine - 1 + i);
        WriteHelpLine(run,
                      index < help.HelpLines.size() ? help.HelpLines[index] : std::string(79, ' '));
        // The local rows are set by cursor moves, so the remote caller's line break is sent
        // separately.
        if (!run.Visit.LocalMode) {
            SendText("\r\n");
        }
    }
}

// Expects prepared lines and writes them 79 columns wide. Only the first pair of bars highlights;
// further bars are shown as text.
void WriteHelpLine(DoorRun& run, const std::string& line)
{
    if (IsHeading(line)) {
        // Position 1 skips the dot; 78 characters and the blank make 79 columns.
        WriteColoured(run.Output, run.Visit, line.substr(1, 78) + " ", Colour::BrightRed);
        return;
    }
    const auto first = line.find('|');
    const auto second = first == std::string::npos ? first : line.find('|', first + 1);
    if (first == std::string::npos) {
        WriteColoured(run.Output, run.Visit, line, Colour::BrightCyan);
        return;
    }
    if (second == std::string::npos) {
        // A bar without its partner highlights nothing: the line is shown as written.
        WriteColoured(run.Output, run.Visit, line.substr(0, 79), Colour::BrightCyan);
        return;
    }
    if (first > 0) {
        WriteColoured(run.Output, run.Visit, line.substr(0, first), Colour::BrightCyan);
    }
    WriteColoured(run.Output, run.Visit, line.substr(first + 1, second - first - 1),
                  Colour::Yellow);
    // The two bars take up places in the line but are not shown, so 81 characters fill 79 columns.
    // A line of 60 characters gets 21 blanks: 58 visible ones and 21 make 79.
    const std::size_t fill = line.size() < 81 ? 81 - line.size() : 0;
    WriteColoured(run.Output, run.Visit, line.substr(second + 1) + std::string(fill, ' '),
                  Colour::BrightCyan);
}

void ShowViewerPosition(DoorRun& run, ViewerPosition& position)
{
    position.Page = std::min((position.TopLine + 15) / LinesPerPage, position.PageCount);
    MoveCursor(run.Output, run.Visit, 1, 7);
    // The blank before a one-digit page keeps the slash in the same column and wipes the tens
    // digit left from a page such as 10.
    WriteColoured(run.Output, run.Visit,
                  (position.Page < 10 ? " " : "") + DigitsText(position.Page) + "/" +
                      DigitsText(position.PageCount),
                  Colour::WhiteOnBlue);
    MoveCursor(run.Output, run.Visit, 1, 75);
    const std::string lineField = "00000" + DigitsText(position.TopLine);
    WriteColoured(run.Output, run.Visit, lineField.substr(lineField.size() - 4),
                  Colour::WhiteOnBlue);
    // Blanks the last column of the key legend, then puts the cursor back on it for the next key.
    MoveCursor(run.Output, run.Visit, 20, 79);
    WriteColoured(run.Output, run.Visit, " ", Colour::WhiteOnBlue);
    MoveCursor(run.Output, run.Visit, 20, 79);
}

// Acts on a viewer key; true when the page is to be drawn again.
bool MoveViewer(const HelpText& help, ViewerPosition& position, const std::string& key)
{
    if (key == "N") {
        if (position.Page >= position.PageCount) {
            return false;
        }
        position.TopLine = position.Page * LinesPerPage + 1;
        position.Page += 1;
        return true;
    }
    if (key == "P") {
        if (position.Page == 1 && position.TopLine == 1) {
            return false;
        }
        position.Page = std::max(position.Page - 1, 1);
        position.TopLine = position.Page * LinesPerPage - 15;
        return true;
    }
    if (key == "F") {
        position.Page = 1;
        position.TopLine = 1;
        return true;
    }
    if (key == "L") {
        position.Page = position.PageCount;
        position.TopLine = std::max(help.HelpLineCount - 15, 1);
        return true;
    }
    if (key == "U") {
        if (position.TopLine == 1) {
            return false;
        }
        position.TopLine -= 1;
        return true;
    }
    if (key == "D") {
        if (position.TopLine + LinesPerPage > help.HelpLineCount) {
            return false;
        }
        position.TopLine += 1;
        return true;
    }
    return false;
}

} // namespace

// The name is joined to GameDir with no separator added. This replaces any text loaded earlier and
// sets the count to match; PrepareHelpText has to run afterwards, before the viewer shows the
// text.
void LoadHelpText(DoorRun& run, std::string_view fileName)
{
    std::vector<std::string> lines = ReadTextLines(run.Visit.GameDir + std::string(fileName));
    if (lines.size() > MostHelpLines) {
        lines.resize(MostHelpLines);
    }
    run.Help.HelpLines = std::move(lines);
    run.Help.HelpLineCount = static_cast<int>(run.Help.HelpLines.size());
}

void PrepareHelpText(HelpText& help)
{
    help.HelpLines.resize(static_cast<std::size_t>(help.HelpLineCount));
    for (std::string& line : help.HelpLines) {
        if (IsHeading(line)) {
            // The added blanks fill the right side, so that the cut at 79 leaves a heading that
            // covers its whole row.
            const std::string centred = CenterText(line.substr(1)) + std::string(40, ' ');
            line = "." + centred.substr(0, 79);
        } else if (!IsAddressLine(line)) {
            const bool hasBar = line.find('|') != std::string::npos;
            // Blanks are added first because resize alone would fill a short line with null
            // characters; after them it only ever cuts. A line with a bar keeps two places more,
            // for a pair of bars that is not shown.
            line += std::string(82, ' ');
            line.resize(hasBar ? 81 : 79);
        }
    }
    // Fills the last page with blank lines: 50 lines become 64, 48 stay as they are, and an empty
    // text becomes one page of 16. The viewer's page count then divides without a remainder.
    if (help.HelpLineCount % LinesPerPage != 0 || help.HelpLineCount == 0) {
        const int filled = (help.HelpLineCount / LinesPerPage + 1) * LinesPerPage;
        help.HelpLines.resize(static_cast<std::size_t>(filled), std::string(79, ' '));
        help.HelpLineCount = filled;
    }
}

// Shows what LoadHelpText and PrepareHelpText have left in run.Help. Nonstop keeps the page pause
// out of the full-screen layout, and the mode is still set when the viewer returns.
void ShowHelpViewer(DoorRun& run, std::string_view topic)
{
    run.ListingMode = Listing::Nonstop;
    DrawStatusLine(run);
    ClearScreen(run.Output, run.Visit);

    ViewerPosition position;
    position.PageCount = std::max(run.Help.HelpLineCount / LinesPerPage, 1);
    DrawViewerFrame(run, topic);
    DrawHelpPage(run, position.TopLine);

    for (;;) {
        // Runs on each pass, so the numbers and the cursor are restored even after a key that
        // moved nothing.
        ShowViewerPosition(run, position);
        const std::string key = ReadKey(run, "", true);
        if (key == "X" || key == "\x1b") {
            return;
        }
        if (MoveViewer(run.Help, position, key)) {
            DrawHelpPage(run, position.TopLine);
        }
    }
}

// Reads the file itself and leaves run.Help alone, so neither the line limit nor the preparation
// applies: lines appear at their own length, with their bars.
void ListHelpFile(DoorRun& run, std::string_view topic, std::string_view fileName)
{
    DrawStatusLine(run);
    ClearScreen(run.Output, run.Visit);
    WriteColoured(run.Output, run.Visit, ListingTitle(topic), Colour::BrightWhite);
    WriteLine(run, "");
    // Set before the loop, since a Stopped left from an earlier listing would suppress every line.
    run.ListingMode = Listing::Paged;
    run.Output.LinesOnPage = 2;

    const std::vector<std::string> lines = ReadTextLines(run.Visit.GameDir + std::string(fileName));
    for (const std::string& line : lines) {
        // The mode can turn to Stopped while the loop runs; the remaining lines are then passed
        // over without output.
        if (run.ListingMode == Listing::Stopped) {
            continue;
        }
        if (IsHeading(line)) {
            WriteColoured(run.Output, run.Visit, std::string_view(line).substr(1),
                          Colour::BrightWhite);
        } else {
            WriteColoured(run.Output, run.Visit, line, Colour::Yellow);
        }
        WriteLine(run, "");
    }
}
