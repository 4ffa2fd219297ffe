// Everything shown to the caller and mirrored on the sysop's screen: colours, lines, centring
// and cursor moves.
#include "door/terminal/CallerOutput.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "door/terminal/VisitState.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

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

// The colours drawn on a coloured background, in either colour set: text in one of them is
// followed by a switch back to BrightWhite, so that the background goes no further.
const Colour ColouredBackgrounds[] = {
    Colour::GreyOnBlue,  Colour::YellowOnBlue, Colour::WhiteOnBlue,  Colour::GreyOnRed,
    Colour::YellowOnRed, Colour::WhiteOnRed,   Colour::WhiteOnGreen, Colour::YellowOnGreen};

// The six colours of the cycle, for CycleStep 1 to 6.
const Colour CycleColours[6] = {Colour::BrightWhite, Colour::BrightCyan,  Colour::BrightMagenta,
                                Colour::Yellow,      Colour::BrightGreen, Colour::BrightBlue};

const std::string_view LineEnd = "\r\n";

bool HasColouredBackground(Colour colour);
const ColourEntry& EntryOf(const CallerOutput& output, Colour colour);
void SetLocalColourOf(const ColourEntry& entry);
void SendToCaller(const VisitState& visit, std::string_view text);
void SetColour(CallerOutput& output, const VisitState& visit, Colour colour);
int ColourCodeValue(char character);

bool HasColouredBackground(Colour colour)
{
    return std::find(std::begin(ColouredBackgrounds), std::end(ColouredBackgrounds), colour) !=
           std::end(ColouredBackgrounds);
}

const ColourEntry& EntryOf(const CallerOutput& output, Colour colour)
{
    return output.ColourTable[static_cast<std::size_t>(colour)];
}

void SetLocalColourOf(const ColourEntry& entry)
{
    SetLocalColour(entry.LocalFore, entry.LocalBack);
}

void SendToCaller(const VisitState& visit, std::string_view text)
{
    if (!visit.LocalMode && !text.empty()) {
        SendText(text);
    }
}

// Both screens in the colour from now on, sent to the caller before its next text.
void SetColour(CallerOutput& output, const VisitState& visit, Colour colour)
{
    const ColourEntry& entry = EntryOf(output, colour);
    SetLocalColourOf(entry);
    output.PendingColour = entry.AnsiSequence;
    WriteText(output, visit, "");
}

// Positions 2 to 5 of a colour code carry their number as the character code less 169.
int ColourCodeValue(char character)
{
    return static_cast<unsigned char>(character) - 169;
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

void WriteText(CallerOutput& output, const VisitState& visit, std::string_view text)
{
    WriteLocal(text);
    SendToCaller(visit, output.PendingColour);
    SendToCaller(visit, text);
    output.PendingColour.clear();
}

void WriteColoured(CallerOutput& output, const VisitState& visit, std::string_view text,
                   Colour colour)
{
    const ColourEntry& entry = EntryOf(output, colour);
    SetLocalColourOf(entry);
    output.PendingColour = entry.AnsiSequence;
    WriteText(output, visit, text);
    if (HasColouredBackground(colour)) {
        SetColour(output, visit, Colour::BrightWhite);
    }
}

void SwitchColour(CallerOutput& output, const VisitState& visit, Colour colour)
{
    SetColour(output, visit, colour);
}

void WriteTextLine(CallerOutput& output, const VisitState& visit, std::string_view text)
{
    output.LinesOnPage += 1;
    std::string line(text);
    line += LineEnd;
    WriteText(output, visit, line);
}

// The form feed clears a BBS terminal's screen. xterm and the terminals like it take it for a
// line feed; the ANSI erase and home after it clear those too, and change nothing on a screen
// that the form feed has cleared already.
void ClearScreen(const CallerOutput& output, const VisitState& visit)
{
    ClearTextWindow();
    RestartSentText();
    SendToCaller(visit, output.AnsiOn ? AnsiClearText : "\x0c");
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

void MoveCursor(const CallerOutput& output, const VisitState& visit, int row, int column)
{
    MoveLocalCursor(row, column);
    if (output.AnsiOn) {
        SendToCaller(visit, "\x1b[" + DigitsText(row) + ";" + DigitsText(column) + "H");
    }
}

void WriteCycleColour(CallerOutput& output, const VisitState& visit, std::string_view text)
{
    // A step below 1 has no colour of its own; it starts the cycle.
    if (output.CycleStep > 6 || output.CycleStep < 1) {
        output.CycleStep = 1;
    }
    WriteColoured(output, visit, text, CycleColours[output.CycleStep - 1]);
}

void WriteRainbow(CallerOutput& output, const VisitState& visit, std::string_view text)
{
    output.CycleStep = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        output.CycleStep += 1;
        WriteCycleColour(output, visit, text.substr(i, 1));
    }
}

void ApplyColourCode(CallerOutput& output, std::string_view code)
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
    output.PendingColour = "\x1b[" + DigitsText(attribute) + ";" + DigitsText(ansiFore) + ";" +
                           DigitsText(ansiBack) + "m";
}

void ShowAndWait(double seconds)
{
    FlushPort();
    PresentScreen();
    SleepSeconds(seconds);
    if (HangupSignalled()) {
        throw CarrierDropped{};
    }
}
