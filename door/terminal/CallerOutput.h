// Everything shown to the caller and mirrored on the sysop's screen: colours, lines, centring
// and cursor moves. It writes and returns: nothing here pauses, acts on the sysop's keys, checks
// the time limit or ends the visit (the dialogue does that, around these writes). On a hang-up
// (the carrier lost, or SIGHUP or SIGTERM) a write or a wait here throws CarrierDropped and runs
// no way out: the program's entry catches it and runs the carrier loss's, as for every layer of
// the door's terminal (door/terminal/).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ScreenModel.h"

struct VisitState;

enum class Colour
{
    GreyOnBlue,
    YellowOnBlue,
    WhiteOnBlue,
    GreyOnRed,
    YellowOnRed,
    WhiteOnRed,
    WhiteOnGreen,
    YellowOnGreen,
    Cyan,
    Red,
    White,
    BrightBlue,
    BrightGreen,
    BrightCyan,
    BrightRed,
    BrightMagenta,
    Yellow,
    BrightWhite
};

struct ColourEntry
{
    std::string AnsiSequence;
    int LocalFore = LightGrey;
    int LocalBack = Black;
};

struct CallerOutput
{
    bool AnsiOn = false;
    std::array<ColourEntry, 18> ColourTable{};
    std::string PendingColour;
    int LinesOnPage = 0;
    int CycleStep = 0;
};

// Fill the colour table with the ANSI set.
void UseAnsiColours(CallerOutput& output);
// Fill the colour table with the plain set.
void UsePlainColours(CallerOutput& output);

// Write text without a line end in the current colour.
void WriteText(CallerOutput& output, const VisitState& visit, std::string_view text);
// Write text without a line end in a colour; entries with a coloured background reset to
// BrightWhite afterwards.
void WriteColoured(CallerOutput& output, const VisitState& visit, std::string_view text,
                   Colour colour);
// Switch both screens to a colour now, for the echo of what the caller types next.
void SwitchColour(CallerOutput& output, const VisitState& visit, Colour colour);
// Write text and a line end, and count the line on the page (the dialogue's WriteLine is this at
// a safe point, which may pause or end the visit; this one never does).
void WriteTextLine(CallerOutput& output, const VisitState& visit, std::string_view text = "");
// What clears an ANSI caller's screen: a form feed, then ANSI erase and home.
inline constexpr std::string_view AnsiClearText = "\x0c\x1b[2J\x1b[H";
// Clear both screens: the caller's with a form feed, for an ANSI caller followed by ANSI erase
// and home. What the caller's line keeps of the text sent starts again there.
void ClearScreen(const CallerOutput& output, const VisitState& visit);
// The columns that one line of text fills at most: a longer one would wrap on the caller's
// 80-column screen (and CenterText gives it no blanks).
constexpr std::size_t LineWidth = 79;

// The text preceded by the blanks that centre it in 79 columns.
std::string CenterText(std::string_view text);
// Text from outside (a name or a word from a drop file, a data file or the caller's typing) as
// a screen shows it: characters only (each control byte a "?"), cut to the width.
std::string OutsideText(std::string_view text, std::size_t width = LineWidth);
// Move the cursor on both screens (the caller's only with ANSI).
void MoveCursor(const CallerOutput& output, const VisitState& visit, int row, int column);
// Write text in the cycle colour of CycleStep.
void WriteCycleColour(CallerOutput& output, const VisitState& visit, std::string_view text);
// Write each character in the next cycle colour.
void WriteRainbow(CallerOutput& output, const VisitState& visit, std::string_view text);
// Set the local colour and the pending colour from a five-character colour code.
void ApplyColourCode(CallerOutput& output, std::string_view code);
// Shows both screens as they stand and waits, acting on no sysop key (those wait for the
// dialogue); a hang-up signal cuts the wait short and ends the visit as a lost carrier.
void ShowAndWait(double seconds);
