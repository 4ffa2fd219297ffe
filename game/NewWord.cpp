// The new champion's choice of the word that replaces the one just solved.
#include "game/NewWord.h"

#include <string>
#include <string_view>

#include "door/Dialogue.h"
#include "door/DoorLog.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "gamedata/WordChoice.h"
#include "platform/RunTimeText.h"

namespace {

// Lets the caller who has solved a word put a new one in its place. ChooseNewWord redraws the
// rules and asks again until a word passes the checks and its spelling is confirmed; only then
// does it touch the board. It takes the permitted lengths from CurrentLevel and reads WordSolved
// without clearing it itself.
const std::string Indent(24, ' ');

void WriteIndented(GameRun& run, std::string_view text, Colour colour);
void ShowNewWordRules(GameRun& run, int n, const WordLengths& lengths);

void WriteIndented(GameRun& run, std::string_view text, Colour colour)
{
    WriteColoured(run.Output, run.Visit, Indent + std::string(text), colour);
}

// Clears the screen first, so each new try starts from a complete page.
void ShowNewWordRules(GameRun& run, int n, const WordLengths& lengths)
{
    ClearScreen(run.Output, run.Visit);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, CenterText("CONGRATULATIONS!"), Colour::BrightWhite);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, CenterText(OutsideText(run.Visit.CallerName)),
                  Colour::BrightCyan);
    WriteLine(run);
    WriteLine(run);
    WriteIndented(run, "As The NEW Champion For Word #" + DigitsText(n), Colour::BrightGreen);
    WriteLine(run);
    WriteIndented(run, "You Can Now Select The NEW Word", Colour::BrightGreen);
    WriteLine(run);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, CenterText("WARNING!"), Colour::BrightRed);
    WriteLine(run);
    WriteLine(run);
    for (const std::string_view line :
         {"Do NOT Scramble Your Word While", "Entering It. The Computer Will",
          "Do It For You. Please Use Words", "Listed In The Dictionary."}) {
        WriteIndented(run, line, Colour::Yellow);
        WriteLine(run);
    }
    WriteLine(run);
    // The range shown comes from the same lengths that RefuseWord is given, so the prompt and the
    // check agree.
    WriteIndented(run, "Enter Your Word. " + std::string(lengths.RangeText) + " Letters!",
                  Colour::BrightCyan);
    WriteLine(run);
    WriteIndented(run, "--> ", Colour::BrightBlue);
    // No line end follows the arrow: the word is typed beside it in this colour.
    SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
}

} // namespace

void ChooseNewWord(GameRun& run, int n)
{
    GameState& game = run.Game;
    if (!game.WordSolved) {
        return;
    }
    const WordLengths& lengths = LevelWordLengths(game.CurrentLevel);
    std::string word;
    for (;;) {
        ShowNewWordRules(run, n, lengths);
        word = ReadWordTyped(run);
        // Refusal comes before confirmation, so a caller is never asked to confirm a word that
        // would be turned down.
        if (RefuseWord(run, word, lengths, TextPlacement::Centred)) {
            continue;
        }
        if (ConfirmSpelling(run, word, TextPlacement::Centred)) {
            break;
        }
    }
    // Words counts from 0, so word 15 is at index 14. Nothing here checks n: it must be 1 to 15,
    // as 0 would wrap round to a huge index.
    WordEntry& entry = game.Board.Words[static_cast<std::size_t>(n - 1)];
    // Copied before InstallNewWord replaces the word, or the solved answer would be lost.
    entry.PreviousWord = entry.Answer;
    InstallNewWord(run, n, word);
    LogVisitEvent(run, "new champion " + run.Visit.CallerName + " of word " + std::to_string(n) +
                           " on level " + std::to_string(game.CurrentLevel));
}
