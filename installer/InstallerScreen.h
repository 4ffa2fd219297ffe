// The installer's local screen: the BRINCO background, the question frame with its shadow, the
// two ways of asking (one key, one line) and the way out.
#pragma once

#include <string>
#include <string_view>

#include "installer/InstallerRun.h"
#include "platform/ScreenModel.h"

struct TextColour
{
    DosColour Fore = BrightWhite;
    DosColour Back = Blue;
};

constexpr TextColour TitleColour{Yellow, Blue};
constexpr TextColour PatternColour{LightGrey, Blue};
constexpr TextColour PromptColour{Yellow, Blue};
constexpr TextColour PlainColour{BrightWhite, Blue};
constexpr TextColour LabelColour{Black, Blue};
constexpr TextColour NoticeColour{LightRed, Black};
constexpr TextColour ShadowColour{DarkGrey, Black};

// The 80 characters of background row 2 to 24: runs of "BRINCO " continued from row to row.
std::string BackgroundRowText(int row);

// Clears the screen in yellow on blue and draws the title row, the pattern and "[Q]=Quit".
void DrawInstallerBackground();

// Draws the question frame of rows 7 to 17 with its shadow, and the node label once the run
// shows it; leaves the cursor at row 8, column 20.
void DrawInstallerFrame(const InstallerRun& run);

// The last column inside the question frame, whose right side stands in the next one.
constexpr int FrameInsideRight = 64;

// Writes the text at row, column in the colour.
void WriteAt(int row, int column, TextColour colour, std::string_view text);

// Shows what is drawn and waits the given seconds.
void PauseSeconds(double seconds);

// Waits for one key, turns it into upper case, ends the installer on "Q", else echoes it and
// ends the line.
std::string AskKey();

// Reads a line typed at the cursor (Enter ends it, backspace rubs out), turns it into upper
// case and ends the installer when the whole line is "Q".
std::string AskLine();

// Leaves the whole screen blank in bright white on black and ends the program.
[[noreturn]] void QuitInstaller();
