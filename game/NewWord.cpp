// The new champion's choice of the word that replaces the one just solved.
#include "game/NewWord.h"

#include <string>
#include <string_view>

#include "door/CallerInput.h"
#include "door/CallerOutput.h"
#include "door/DoorEvents.h"
#include "gamedata/GameRun.h"
#include "gamedata/Scrambler.h"
#include "platform/Clock.h"
#include "platform/RunTimeText.h"

namespace {

struct WordLengths
{
    std::string_view RangeText;
    std::size_t Shortest;
    std::size_t Longest;
    std::string_view Refusal;
};

constexpr WordLengths LevelLengths[] = {
    {"5-7", 5, 7, "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"},
    {"8-11", 8, 11, "WORD MUST BE BETWEEN 8 and 11 CHARACTERS!"},
    {"12-15", 12, 15, "WORD MUST BE BETWEEN 12 and 15 CHARACTERS!"}};

const std::string Indent(24, ' ');

void WriteIndented(GameRun& run, std::string_view text, Colour colour);
void ShowNewWordRules(GameRun& run, int n, const WordLengths& lengths);
bool AcceptableWord(GameRun& run, const std::string& word, const WordLengths& lengths);

void WriteIndented(GameRun& run, std::string_view text, Colour colour)
{
    WriteColoured(run, Indent + std::string(text), colour);
}

void ShowNewWordRules(GameRun& run, int n, const WordLengths& lengths)
{
    ClearScreen(run);
    WriteLine(run);
    WriteColoured(run, CenterText("CONGRATULATIONS!"), Colour::BrightWhite);
    WriteLine(run);
    WriteColoured(run, CenterText(run.Visit.CallerName), Colour::BrightCyan);
    WriteLine(run);
    WriteLine(run);
    WriteIndented(run, "As The NEW Champion For Word #" + DigitsText(n), Colour::BrightGreen);
    WriteLine(run);
    WriteIndented(run, "You Can Now Select The NEW Word", Colour::BrightGreen);
    WriteLine(run);
    WriteLine(run);
    WriteColoured(run, CenterText("WARNING!"), Colour::BrightRed);
    WriteLine(run);
    WriteLine(run);
    for (const std::string_view line :
         {"Do NOT Scramble Your Word While", "Entering It. The Computer Will",
          "Do It For You. Please Use Words", "Listed In The Dictionary."}) {
        WriteIndented(run, line, Colour::Yellow);
        WriteLine(run);
    }
    WriteLine(run);
    WriteIndented(run, "Enter Your Word. " + std::string(lengths.RangeText) + " Letters!",
                  Colour::BrightCyan);
    WriteLine(run);
    WriteIndented(run, "--> ", Colour::BrightBlue);
    SwitchColour(run, Colour::BrightWhite);
}

// A single word of the level's length; a refusal shows its message for 2 seconds.
bool AcceptableWord(GameRun& run, const std::string& word, const WordLengths& lengths)
{
    if (word.find(' ') != std::string::npos) {
        WriteColoured(run, CenterText("SINGLE WORDS ONLY...NO SPACES!"), Colour::BrightRed);
        WaitSeconds(run, 2);
        return false;
    }
    if (word.size() < lengths.Shortest || word.size() > lengths.Longest) {
        WriteColoured(run, CenterText(lengths.Refusal), Colour::BrightRed);
        WaitSeconds(run, 2);
        return false;
    }
    return true;
}

} // namespace

void ChooseNewWord(GameRun& run, int n)
{
    GameState& game = run.Game;
    if (!game.WordSolved) {
        return;
    }
    const WordLengths& lengths = LevelLengths[game.CurrentLevel - 1];
    std::string word;
    for (;;) {
        ShowNewWordRules(run, n, lengths);
        word = ReadLine(run, "");
        if (!AcceptableWord(run, word, lengths)) {
            continue;
        }
        WriteLine(run);
        WriteColoured(run, CenterText("Is " + word + " Spelled Correctly? [Y/N] "), Colour::Yellow);
        if (ReadKey(run, "") == "Y") {
            break;
        }
    }
    WordEntry& entry = game.Board.Words[static_cast<std::size_t>(n - 1)];
    entry.PreviousWord = entry.Answer;
    entry.Answer = word;
    entry.Champion = run.Visit.CallerName;
    entry.LastGuessDate = TodayDate();
    RescrambleWord(run, n);
    OfferRescramble(run, n);
}
