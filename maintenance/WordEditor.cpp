// The maintenance program's word editor: the level menu, the list of a level's words with
// their answers and champions, and the replacement of one word.
#include "maintenance/WordEditor.h"

#include <cmath>
#include <string>
#include <string_view>

#include "door/Dialogue.h"
#include "door/DoorLog.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/WordChoice.h"
#include "platform/RunTimeText.h"

namespace {

constexpr int WordsPerLevel = 15;
constexpr std::size_t AnswerWidth = 19;
constexpr std::size_t ChampionColumn = 27;
std::string RuleStart(const GameRun& run, std::size_t length);
void WriteEditMenuItem(GameRun& run, std::string_view key, std::string_view item);
void WriteWordRow(GameRun& run, int n);
int ChosenWordNumber(std::string_view answer);
bool ReadNewWord(GameRun& run, int n, std::string& newWord);
void StoreNewWord(GameRun& run, int n, const std::string& newWord);

// The first characters of the rule line.
std::string RuleStart(const GameRun& run, std::size_t length)
{
    return run.Visit.RuleLine.substr(0, length);
}

void WriteEditMenuItem(GameRun& run, std::string_view key, std::string_view item)
{
    WriteColoured(run.Output, run.Visit, key, Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, item, Colour::BrightCyan);
    WriteLine(run);
}

// The number right-aligned in columns 1 to 3, the answer from column 8 padded to 19 columns,
// the champion from column 27 to the end of the line at the most.
void WriteWordRow(GameRun& run, int n)
{
    const WordEntry& word = run.Game.Board.Words[static_cast<std::size_t>(n - 1)];
    const std::string number = NumberText(n);
    WriteColoured(run.Output, run.Visit,
                  std::string(number.size() < 3 ? 3 - number.size() : 0, ' '), Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, number + ". ", Colour::Yellow);
    std::string answer = "  " + word.Answer;
    if (word.Answer.size() < AnswerWidth) {
        answer.append(AnswerWidth - word.Answer.size(), ' ');
    }
    WriteColoured(run.Output, run.Visit, answer, Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit,
                  OutsideText(word.Champion, LineWidth - (ChampionColumn - 1)), Colour::BrightCyan);
    WriteLine(run);
}

// The word number typed, 0 when it names no word: only the whole numbers 1 to 15 do.
int ChosenWordNumber(std::string_view answer)
{
    const double value = Val(answer);
    if (value < 1 || value > WordsPerLevel || value != std::floor(value)) {
        return 0;
    }
    return static_cast<int>(value);
}

// The entry screen, repeated until the sysop has a word of the level's length that is spelled
// correctly; false when the sysop quits.
bool ReadNewWord(GameRun& run, int n, std::string& newWord)
{
    const WordLengths& lengths = LevelWordLengths(run.Game.CurrentLevel);
    const std::string& answer = run.Game.Board.Words[static_cast<std::size_t>(n - 1)].Answer;
    for (;;) {
        ClearScreen(run.Output, run.Visit);
        WriteColoured(run.Output, run.Visit, " EDIT: ", Colour::BrightWhite);
        WriteColoured(run.Output, run.Visit, answer, Colour::BrightRed);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, RuleStart(run, answer.size() + 8), Colour::BrightBlue);
        WriteLineAndBlank(run);
        WriteColoured(run.Output, run.Visit,
                      "Enter Your Word. " + std::string(lengths.RangeText) + " Letters!",
                      Colour::BrightCyan);
        WriteColoured(run.Output, run.Visit, " (Q=Quit)", Colour::BrightWhite);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, "> ", Colour::BrightBlue);
        SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
        newWord = ReadWordTyped(run);
        if (newWord == "Q") {
            return false;
        }
        if (RefuseWord(run, newWord, lengths, TextPlacement::AtCursor)) {
            continue;
        }
        if (ConfirmSpelling(run, newWord, TextPlacement::AtCursor)) {
            return true;
        }
    }
}

// The sysop becomes the word's champion as of today; the word is scrambled until the sysop
// likes it and the level file is written at once.
void StoreNewWord(GameRun& run, int n, const std::string& newWord)
{
    InstallNewWord(run, n, newWord);
    WriteLevelFile(run, run.Game.CurrentLevel);
    LogVisitEvent(run, "sysop set word " + std::to_string(n) + " of level " +
                           std::to_string(run.Game.CurrentLevel));
}

} // namespace

void RunWordEditor(GameRun& run)
{
    for (;;) {
        ClearScreen(run.Output, run.Visit);
        WriteColoured(run.Output, run.Visit, " VIEW/EDIT WORDS ", Colour::BrightWhite);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, RuleStart(run, 17), Colour::BrightBlue);
        WriteLine(run);
        WriteEditMenuItem(run, "1 - ", "Level 1 Words");
        WriteEditMenuItem(run, "2 - ", "Level 2 Words");
        WriteEditMenuItem(run, "3 - ", "Level 3 Words");
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, "Enter Level to Edit ", Colour::Yellow);
        WriteColoured(run.Output, run.Visit, "(Q=Quit): ", Colour::BrightWhite);
        const std::string key = ReadKey(run, "");
        if (key == "Q") {
            return;
        }
        if (key == "1" || key == "2" || key == "3") {
            ListWords(run, key[0] - '0');
            EditOneWord(run);
        }
    }
}

void ListWords(GameRun& run, int level)
{
    ClearScreen(run.Output, run.Visit);
    WriteColoured(run.Output, run.Visit, RuleStart(run, 46), Colour::BrightBlue);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, "  #    Current Word       Current Champ",
                  Colour::BrightRed);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, RuleStart(run, 46), Colour::BrightBlue);
    WriteLine(run);
    SaveLevelIfChanged(run);
    run.Game.CurrentLevel = level;
    ReadLevelFile(run, level);
    for (int n = 1; n <= WordsPerLevel; ++n) {
        WriteWordRow(run, n);
    }
    WriteColoured(run.Output, run.Visit, RuleStart(run, 46), Colour::BrightBlue);
    WriteLine(run);
}

void EditOneWord(GameRun& run)
{
    WriteColoured(run.Output, run.Visit, "Enter Word# to Edit ", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, "(Q=Quit): ", Colour::BrightWhite);
    const std::string answer = ReadLine(run, "");
    if (answer == "Q") {
        return;
    }
    const int n = ChosenWordNumber(answer);
    if (n == 0) {
        return;
    }
    std::string newWord;
    if (ReadNewWord(run, n, newWord)) {
        StoreNewWord(run, n, newWord);
    }
}
