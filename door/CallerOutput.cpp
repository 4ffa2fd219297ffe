// Everything shown to the caller and mirrored on the sysop's screen: colours, lines,
// centring, cursor moves and colour-coded screen files.
#include "door/CallerOutput.h"

#include <string>

#include "door/DoorEvents.h"
#include "door/DoorRun.h"
#include "door/Pauses.h"
#include "door/StatusLine.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/PlainNames.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"

namespace {

struct ColourDefinition
{
    const char* AnsiText;
    DosColour LocalFore;
    DosColour LocalBack;
};

const ColourDefinition AnsiColours[18] = {
    {"[1;30;44m", Black, Blue},        {"[1;33;44m", Yellow, Blue},
    {"[1;37;44m", BrightWhite, Blue},  {"[1;30;41m", Black, Red},
    {"[1;33;41m", Yellow, Red},        {"[1;37;41m", BrightWhite, Red},
    {"[1;37;42m", BrightWhite, Green}, {"[1;33;42m", Yellow, Green},
    {"[0;36;40m", Cyan, Black},        {"[0;31;40m", Red, Black},
    {"[0;37;40m", LightGrey, Black},   {"[1;34;40m", LightBlue, Black},
    {"[1;32;40m", LightGreen, Black},  {"[1;36;40m", LightCyan, Black},
    {"[1;31;40m", LightRed, Black},    {"[1;35;40m", LightMagenta, Black},
    {"[1;33;40m", Yellow, Black},      {"[1;37;40m", BrightWhite, Black}};

// The six colours of the cycle, for CycleStep 1 to 6.
const Colour CycleColours[6] = {Colour::BrightWhite, Colour::BrightCyan,  Colour::BrightMagenta,
                                Colour::Yellow,      Colour::BrightGreen, Colour::BrightBlue};

const std::string_view LineEnd = "\r\n";

const ColourEntry& EntryOf(const DoorRun& run, Colour colour);
void SetLocalColourOf(const ColourEntry& entry);
void SendToCaller(const DoorRun& run, std::string_view text);
double PageThreshold(const DoorRun& run);
int ColourCodeValue(char character);
void ReplaceVersionMark(std::string& line, std::string_view versionText);
void ShowColourCodedLine(DoorRun& run, const std::string& line);

const ColourEntry& EntryOf(const DoorRun& run, Colour colour)
{
    return run.Output.ColourTable[static_cast<std::size_t>(colour)];
}

void SetLocalColourOf(const ColourEntry& entry)
{
    SetLocalColour(entry.LocalFore, entry.LocalBack);
}

void SendToCaller(const DoorRun& run, std::string_view text)
{
    if (!run.Visit.LocalMode && !text.empty()) {
        SendText(text);
    }
}

// The caller's screen length less two; the sysop's 23-row window less two in local mode.
double PageThreshold(const DoorRun& run)
{
    if (!run.Visit.LocalMode) {
        return Val(run.Visit.DropLine[21]) - 2;
    }
    return 21;
}

// Positions 2 to 5 of a colour code carry their number as the character code less 169.
int ColourCodeValue(char character)
{
    return static_cast<unsigned char>(character) - 169;
}

void ReplaceVersionMark(std::string& line, std::string_view versionText)
{
    const auto at = line.find("V####");
    if (at == std::string::npos) {
        return;
    }
    const auto count = versionText.size() < 5 ? versionText.size() : 5;
    line.replace(at, count, versionText.substr(0, count));
}

void ShowColourCodedLine(DoorRun& run, const std::string& line)
{
    run.ListingMode = Listing::Nonstop;
    std::string piece;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '@' && i + 6 < line.size() && line[i + 6] == '@') {
            WriteText(run, piece);
            ApplyColourCode(run, std::string_view(line).substr(i + 1, 5));
            // The character right after a code is always text, even another "@".
            piece = i + 7 < line.size() ? line.substr(i + 7, 1) : std::string();
            i += 8;
        } else {
            piece += line[i];
            i += 1;
        }
    }
    WriteLine(run, piece);
}

} // namespace

void UseAnsiColours(CallerOutput& output)
{
    for (std::size_t i = 0; i < output.ColourTable.size(); ++i) {
        output.ColourTable[i].AnsiSequence = std::string("\x1b") + AnsiColours[i].AnsiText;
        output.ColourTable[i].LocalFore = AnsiColours[i].LocalFore;
        output.ColourTable[i].LocalBack = AnsiColours[i].LocalBack;
    }
    output.AnsiOn = true;
}

void UsePlainColours(CallerOutput& output)
{
    for (auto& entry : output.ColourTable) {
        entry.AnsiSequence.clear();
        entry.LocalFore = LightGrey;
        entry.LocalBack = Black;
    }
    output.AnsiOn = false;
}

void WriteText(DoorRun& run, std::string_view text)
{
    WriteLocal(text);
    SendToCaller(run, run.Output.PendingColour);
    SendToCaller(run, text);
    run.Output.PendingColour.clear();
}

void WriteColoured(DoorRun& run, std::string_view text, Colour colour)
{
    const ColourEntry& entry = EntryOf(run, colour);
    SetLocalColourOf(entry);
    run.Output.PendingColour = entry.AnsiSequence;
    WriteText(run, text);
    if (static_cast<int>(colour) <= static_cast<int>(Colour::YellowOnGreen)) {
        const ColourEntry& reset = EntryOf(run, Colour::BrightWhite);
        SetLocalColourOf(reset);
        run.Output.PendingColour = reset.AnsiSequence;
        WriteText(run, "");
    }
}

void SwitchColour(DoorRun& run, Colour colour)
{
    const ColourEntry& entry = EntryOf(run, colour);
    SetLocalColourOf(entry);
    run.Output.PendingColour = entry.AnsiSequence;
    WriteText(run, "");
}

void WriteLine(DoorRun& run, std::string_view text)
{
    CallerOutput& output = run.Output;
    // A prompt's mark is taken before the safe point, so that a way out started there (F10)
    // writes its own lines with their line ends.
    const bool noLineEnd = output.NoLineEnd;
    output.NoLineEnd = false;
    // A safe point: the sysop's keys and a hang-up are acted on before the line goes out.
    HandlePendingEvents(run);
    if (noLineEnd) {
        WriteLocal(text);
        SendToCaller(run, output.PendingColour);
        SendToCaller(run, text);
        output.PendingColour.clear();
    } else {
        output.LinesOnPage += 1;
        std::string line(text);
        line += LineEnd;
        WriteLocal(line);
        SendToCaller(run, output.PendingColour);
        SendToCaller(run, line);
        output.PendingColour.clear();
    }
    if (output.LinesOnPage == PageThreshold(run)) {
        MorePrompt(run);
    }
    CheckTimeLimit(run);
    output.NoLineEnd = false;
}

void WritePrompt(DoorRun& run, std::string_view text)
{
    run.Output.NoLineEnd = true;
    WriteLine(run, text);
}

void WriteLineAndBlank(DoorRun& run, std::string_view text)
{
    WriteLine(run, text);
    WriteLine(run, "");
}

// The form feed clears a BBS terminal's screen. xterm and the terminals like it take it for a
// line feed; the ANSI erase and home after it clear those too, and change nothing on a screen
// that the form feed has cleared already.
void ClearScreen(DoorRun& run)
{
    ClearTextWindow();
    SendToCaller(run, run.Output.AnsiOn ? "\x0c\x1b[2J\x1b[H" : "\x0c");
}

std::string CenterText(std::string_view text)
{
    // (79 - length) / 2 rounded to the nearest whole number, halves to even; a text of 80
    // characters or more gets no blanks.
    const long spare = 79 - static_cast<long>(text.size());
    if (spare <= 0) {
        return std::string(text);
    }
    long blanks = spare / 2;
    if (spare % 2 != 0 && blanks % 2 != 0) {
        blanks += 1;
    }
    return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text);
}

std::string OutsideText(std::string_view text, std::size_t width)
{
    return PrintableText(text.substr(0, width));
}

void MoveCursor(DoorRun& run, int row, int column)
{
    MoveLocalCursor(row, column);
    if (run.Output.AnsiOn) {
        SendToCaller(run, "\x1b[" + DigitsText(row) + ";" + DigitsText(column) + "H");
    }
}

void WriteCycleColour(DoorRun& run, std::string_view text)
{
    // A step below 1 has no colour of its own; it starts the cycle.
    if (run.Output.CycleStep > 6 || run.Output.CycleStep < 1) {
        run.Output.CycleStep = 1;
    }
    WriteColoured(run, text, CycleColours[run.Output.CycleStep - 1]);
}

void WriteRainbow(DoorRun& run, std::string_view text)
{
    run.Output.CycleStep = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        run.Output.CycleStep += 1;
        WriteCycleColour(run, text.substr(i, 1));
    }
}

void ApplyColourCode(DoorRun& run, std::string_view code)
{
    if (code == "^^^^^" || code.size() < 5) {
        return;
    }
    int attribute = code[0] >= '0' && code[0] <= '9' ? code[0] - '0' - 1 : 0;
    if (attribute < 1) {
        attribute = 0;
    }
    // Colours beyond the console's range are folded into it rather than passed on.
    const int localFore = ColourCodeValue(code[1]) & 15;
    const int localBack = ColourCodeValue(code[2]) & 7;
    const int ansiFore = ColourCodeValue(code[3]);
    const int ansiBack = ColourCodeValue(code[4]);
    SetLocalColour(localFore, localBack);
    run.Output.PendingColour = "\x1b[" + DigitsText(attribute) + ";" + DigitsText(ansiFore) + ";" +
                               DigitsText(ansiBack) + "m";
}

void ShowScreenFile(DoorRun& run, std::string_view name)
{
    // The name may hold outside text (the graphics code of the drop file): it names a file of
    // the game directory or none.
    const std::vector<std::string> lines = ReadTextLines(FileInDirectory(run.Visit.GameDir, name));
    for (std::string line : lines) {
        ReplaceVersionMark(line, run.Visit.VersionText);
        if (run.Output.AnsiOn) {
            ShowColourCodedLine(run, line);
        } else {
            WriteLine(run, line);
        }
    }
}
