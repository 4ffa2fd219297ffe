// The level board: the 15 scrambled words with their champions, solving and examining.
#include "game/GameBoard.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "door/Dialogue.h"
#include "door/DoorEvents.h"
#include "door/Pauses.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/StatusBar.h"
#include "game/NewWord.h"
#include "gamedata/GameRun.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/PlayerFile.h"
#include "platform/Clock.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"

namespace {

// Shows a level's 15 scrambled words to the caller and runs the commands typed under them until
// the caller picks a level or quits. ShowBoard is the loop: it draws the board, reads a command
// and hands a chosen word to SolveWord or ExamineWord, after which the board is drawn afresh. The
// state lives in the GameRun passed everywhere: SolveWord changes the word entry, the score and
// the flags LevelChanged and WordSolved, and ShowBoard decides from the command and from
// WordSolved when the level is saved. Words are numbered from 1 on the screen and in every call
// here.
constexpr int BarWidth = 68;
// The notice at the end of the second header line, exactly 30 characters.
constexpr std::string_view BoardNotice = " Solve Words & Become A Champ ";
// The second header line is 38 characters of sysop text plus this notice, 68 together, which is
// BarWidth; another length here would make that bar end out of line with the others.
static_assert(BoardNotice.size() == 30);
constexpr std::string_view CorrectText = "CORRECT!!";
constexpr double CorrectLetterPause = 0.1;
// The run-time's error number for a result outside its long integers.
constexpr int OverflowError = 6;

std::string Fitted(std::string_view text, std::size_t width);
void WriteBar(GameRun& run, std::string_view bar, Colour colour);
void WriteWordRow(GameRun& run, int k);
void DrawBoard(GameRun& run);
void WriteBoardPrompt(GameRun& run);
int SelectedWordNumber(std::string_view text);
WordEntry& Word(GameRun& run, int n);
void AddToScore(GameRun& run, std::int64_t change);
void WriteCentred(GameRun& run, std::string_view text, Colour colour);

// The text filled with blanks, or cut, to exactly width characters, so the columns hold.
std::string Fitted(std::string_view text, std::size_t width)
{
    std::string fitted(text.substr(0, width));
    fitted.resize(width, ' ');
    return fitted;
}

// Three blanks, then a bar on the blue background.
void WriteBar(GameRun& run, std::string_view bar, Colour colour)
{
    WriteColoured(run.Output, run.Visit, "   ", Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, bar, colour);
    WriteLine(run);
}

// The period after the number stands in column 6, the scrambled word starts in column 8.
void WriteWordRow(GameRun& run, int k)
{
    const WordEntry& word = Word(run, k);
    const std::string number = NumberText(k);
    // The size is tested first because the subtraction is unsigned: a number text longer than five
    // characters would otherwise ask for an enormous run of blanks.
    WriteColoured(run.Output, run.Visit,
                  std::string(number.size() < 5 ? 5 - number.size() : 0, ' '), Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, number + ". ", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, Fitted(word.Scrambled, 16), Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, Fitted(word.Champion, 21), Colour::BrightCyan);
    WriteColoured(run.Output, run.Visit, Fitted(word.PreviousWord, 16), Colour::Yellow);
    // The last column is cut to 11 characters but not filled, as nothing stands behind it. With 7
    // columns for the number and 16, 21 and 16 for the texts before it, it starts in column 61 and
    // can reach column 71, where the bars end as well.
    WriteColoured(run.Output, run.Visit, std::string_view(word.LastGuessDate).substr(0, 11),
                  Colour::BrightRed);
    WriteLine(run);
}

void DrawBoard(GameRun& run)
{
    const VisitState& visit = run.Visit;
    const GameState& game = run.Game;
    WriteBar(run,
             " " + visit.ProductTitle + " - Level" + " " + DigitsText(game.CurrentLevel) +
                 std::string(35, ' ') + "Version " + visit.VersionText + " ",
             Colour::YellowOnBlue);
    // The 40 blanks make the text long enough to be cut to exactly 38 below, even with an empty
    // name. The label takes 15 characters, so 23 of the sysop's name can show.
    const std::string sysopPart = (" Tanglo Sysop: " + game.Dates.DoorSysop + std::string(40, ' '));
    WriteBar(run, sysopPart.substr(0, 38) + std::string(BoardNotice), Colour::YellowOnBlue);
    WriteBar(run, std::string(BarWidth, ' '), Colour::WhiteOnBlue);
    run.ListingMode = Listing::Nonstop;
    WriteBar(run,
             " Current Words" + std::string(5, ' ') + "Current Champs" + std::string(6, ' ') +
                 "Previous Words" + std::string(4, ' ') + "Last Guess ",
             Colour::WhiteOnBlue);
    WriteBar(run, std::string(BarWidth, '-'), Colour::GreyOnBlue);
    for (int k = 1; k <= 15; ++k) {
        WriteWordRow(run, k);
    }
    // The label's 12 characters and the 65 blanks already exceed BarWidth, so the cut gives a full
    // bar for a score of any length.
    const std::string scoreLine =
        " Your Score:" + ScoreText(run.Player.Score) + std::string(65, ' ');
    WriteBar(run, scoreLine.substr(0, BarWidth), Colour::WhiteOnBlue);
    WriteBoardPrompt(run);
}

void WriteBoardPrompt(GameRun& run)
{
    WriteColoured(run.Output, run.Visit, "   Enter", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, " #", Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, " to Solve or Examine,", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, " L# ", Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, "for Level,", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, " Q", Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, "=Quit", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, ">> ", Colour::BrightBlue);
    // The line is left open and the colour set to white, so that what the caller types follows the
    // prompt in a colour of its own.
    SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
}

// Only the whole numbers 1 to 15 select a word; a value with a fraction selects none.
int SelectedWordNumber(std::string_view text)
{
    // Zero can stand for "no word" because the numbers start at 1: 15 gives 15, while 0, 16 and
    // 2.5 all give 0.
    const double value = Val(text);
    if (value >= 1 && value <= 15 && value == std::floor(value)) {
        return static_cast<int>(value);
    }
    return 0;
}

// Gives a reference into the board itself, so writing through it changes the level. The number is
// not checked: n must be 1 to 15.
WordEntry& Word(GameRun& run, int n)
{
    return run.Game.Board.Words[static_cast<std::size_t>(n - 1)];
}

// A score is a signed 32-bit value: a change beyond its range is the run-time's overflow error,
// which ends the visit with the score as it was.
void AddToScore(GameRun& run, std::int64_t change)
{
    std::int32_t& score = run.Player.Score;
    // The sum is formed in 64 bits so that the test sees the true result: 2147483640 + 15 gives
    // 2147483655, above the limit of 2147483647. The score is assigned only after the test.
    const std::int64_t result = score + change;
    if (result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max()) {
        RaiseRunTimeError(OverflowError, "", "score beyond the range of a long integer");
    }
    score = static_cast<std::int32_t>(result);
}

// Leaves the line open; the caller of this function ends it with WriteLine where more text follows
// below.
void WriteCentred(GameRun& run, std::string_view text, Colour colour)
{
    WriteColoured(run.Output, run.Visit, CenterText(text), colour);
}

} // namespace

// Returns the level chosen, 1 to 3, or 0 for quitting. Both ways out call SaveLevelIfChanged
// first, so changes left by wrong guesses are handed over before the board is left.
int ShowBoard(GameRun& run)
{
    for (;;) {
        // SolveWord sets this flag only on success and leaves it alone otherwise; without the
        // reset an earlier success would count for the next attempt too.
        run.Game.WordSolved = false;
        DrawStatusLine(run);
        ClearScreen(run.Output, run.Visit);
        DrawBoard(run);
        const std::string command = ReadLine(run, "");

        if (command == "L1" || command == "L2" || command == "L3") {
            SaveLevelIfChanged(run);
            return command[1] - '0';
        }
        int n = 0;
        std::string choice;
        // A letter with the number skips the question: "S12" gives word 12 and choice "S". With an
        // unusable number, such as "S99", this branch is not taken.
        if (!command.empty() && (command[0] == 'S' || command[0] == 'E') &&
            SelectedWordNumber(std::string_view(command).substr(1)) != 0) {
            n = SelectedWordNumber(std::string_view(command).substr(1));
            choice = command.substr(0, 1);
        } else if (command == "Q") {
            SaveLevelIfChanged(run);
            return 0;
        } else if (SelectedWordNumber(command) != 0) {
            n = SelectedWordNumber(command);
            WriteColoured(run.Output, run.Visit, "   Solve or Examine Word", Colour::BrightWhite);
            WriteColoured(run.Output, run.Visit, " #" + command, Colour::BrightCyan);
            WriteColoured(run.Output, run.Visit, " (S/E) -> ", Colour::BrightWhite);
            choice = ReadKey(run, "");
        }

        if (choice == "S") {
            SolveWord(run, n);
            // Called after every attempt, solved or not. Only a solved word is followed by a save
            // of the level here; other changes wait for the next one.
            ChooseNewWord(run, n);
            if (run.Game.WordSolved) {
                SaveLevelIfChanged(run);
            }
        } else if (choice == "E") {
            ExamineWord(run, n);
        }
    }
}

// Makes one attempt at word n. The champion is turned away, and so is the last guesser on the same
// date; since only one guesser is kept per word, another caller's wrong guess lifts that second
// bar.
void SolveWord(GameRun& run, int n)
{
    GameState& game = run.Game;
    WordEntry& word = Word(run, n);
    const std::string& caller = run.Visit.CallerName;
    game.LevelChanged = true;
    ClearScreen(run.Output, run.Visit);
    WriteLine(run);
    WriteLine(run);
    WriteCentred(run, "Solving Word #" + DigitsText(n), Colour::BrightCyan);
    WriteLine(run);
    WriteCentred(run, word.Scrambled, Colour::BrightMagenta);
    WriteLine(run);
    WriteLine(run);

    if (word.Champion == caller) {
        WriteCentred(run, "HEY!, That's Your Word!", Colour::BrightWhite);
        WaitSeconds(run, 3);
        return;
    }
    // Taken once, before the guess is typed, so the date compared and the date stored are the same
    // even if midnight passes meanwhile.
    const std::string today = TodayDate();
    if (word.LastGuesser == caller && word.LastGuessDate == today) {
        WriteCentred(run, "You Must Wait Till Tommorrow!", Colour::BrightRed);
        WaitSeconds(run, 3);
        return;
    }
    WriteCentred(run, "Last Guesser Was:", Colour::BrightWhite);
    WriteLine(run);
    WriteCentred(run, OutsideText(word.LastGuesser), Colour::Yellow);
    WriteLine(run);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, std::string(23, ' ') + "Enter Your Guess", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, " -> ", Colour::BrightBlue);
    SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
    const std::string guess = ReadLine(run, "");

    // An empty guess goes on into the comparison below. Against a word with an answer it gains 2
    // and then loses 3: a score of 10 becomes 12, then 9.
    if (guess.empty()) {
        AddToScore(run, 2);
    }
    if (guess != word.Answer) {
        WriteLine(run);
        WriteLine(run);
        WriteCentred(run, "Sorry, Maybe Next Time ! ", Colour::BrightRed);
        AddToScore(run, -3);
        SavePlayer(run);
        word.LastGuesser = caller;
        word.LastGuessDate = today;
        WaitSeconds(run, 3);
        return;
    }
    WriteLine(run);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, std::string(34, ' '), Colour::BrightWhite);
    for (const char letter : CorrectText) {
        WriteColoured(run.Output, run.Visit, std::string(1, letter), Colour::BrightWhite);
        WaitSeconds(run, CorrectLetterPause);
    }
    // The reward grows with the level: 5 on level 1, 15 on level 3. The player is saved before the
    // wait for Enter, so the points do not depend on it.
    AddToScore(run, 5 * game.CurrentLevel);
    SavePlayer(run);
    WriteLine(run);
    WriteLine(run);
    PressEnter(run, 26);
    game.WordSolved = true;
}

// Only reads the word: neither the score nor LevelChanged is touched, so examining costs nothing
// and causes no save.
void ExamineWord(GameRun& run, int n)
{
    const WordEntry& word = Word(run, n);
    ClearScreen(run.Output, run.Visit);
    for (int i = 0; i < 7; ++i) {
        WriteLine(run);
    }
    WriteCentred(run, "Examining Word #" + DigitsText(n), Colour::BrightCyan);
    WriteLine(run);
    WriteLine(run);
    std::string spaced;
    for (const char c : word.Scrambled) {
        spaced += c;
        spaced += ' ';
    }
    WriteCentred(run, spaced, Colour::BrightMagenta);
    WriteLine(run);
    WriteLine(run);
    PressEnter(run, 26);
}
