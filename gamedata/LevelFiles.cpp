// The three level files _TANGLO.LV1 to _TANGLO.LV3: validity test, reading and writing.
#include "gamedata/LevelFiles.h"

#include <string>
#include <vector>

#include "door/Dialogue.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/RunTimeText.h"

namespace {

// The header line's character code plus one for every further line of a sound level file.
constexpr int ValidLevelSum = 98;
// Must equal the number of lines read and written for each word: 2 + 15 * 6 = 92 lines make a
// whole file.
constexpr int FieldsPerWord = 6;
// Stands alone on the second line, which ReadLevelFile skips.
constexpr char FillerLineCharacter = '\xFF';

std::string LevelFilePath(const GameRun& run, int level);

std::string LevelFilePath(const GameRun& run, int level)
{
    return run.Visit.GameDir + LevelFileName(level);
}

} // namespace

std::string LevelFileName(int level)
{
    return "_TANGLO.LV" + DigitsText(level);
}

// Looks only at the first character and the number of lines, not at the words. A whole file with
// header code 7 and 92 lines gives 7 + 92 - 1 = 98; one line more or less fails.
bool CheckLevelFile(GameRun& run, int level)
{
    const std::vector<std::string> lines = ReadTextLines(LevelFilePath(run, level));
    if (lines.empty() || lines[0].empty()) {
        return false;
    }
    // The cast keeps a header byte above 127 from counting as negative. The 1 is taken off because
    // the header counts by its code, not as a line.
    const long sum = static_cast<unsigned char>(lines[0][0]) + static_cast<long>(lines.size()) - 1;
    return sum == ValidLevelSum;
}

// The field order must match WriteBoardFile. A file that ends between two words leaves the
// remaining words as they were in memory; one that ends inside a word raises error 62. So 20 lines
// fill three words, while 23 fail in the fourth.
void ReadLevelFile(GameRun& run, int level)
{
    const std::string path = LevelFilePath(run, level);
    const std::vector<std::string> lines = ReadTextLines(path);
    LevelBoard& board = run.Game.Board;
    std::size_t next = 0;
    const auto nextLine = [&]() -> const std::string& {
        if (next >= lines.size()) {
            RaiseRunTimeError(62, path, "input past end of file");
        }
        return lines[next++];
    };
    // Kept unfiltered, because its character code is part of the validity sum: code 7 turned into
    // "?" (63) would spoil the file at the next write.
    board.HeaderLine = nextLine();
    nextLine();
    // The words and names are shown to the callers: characters only, also where a file written
    // before holds a control byte (the file keeps it until the board is written again).
    for (WordEntry& word : board.Words) {
        if (next >= lines.size()) {
            break;
        }
        word.Answer = PrintableText(nextLine());
        word.Scrambled = PrintableText(nextLine());
        word.Champion = PrintableText(nextLine());
        word.PreviousWord = PrintableText(nextLine());
        word.LastGuesser = PrintableText(nextLine());
        word.LastGuessDate = PrintableText(nextLine());
    }
}

void WriteLevelFile(GameRun& run, int level)
{
    WriteBoardFile(run, LevelFileName(level));
}

// Also used by the new game, which writes its levels under other names first.
void WriteBoardFile(GameRun& run, std::string_view name)
{
    const LevelBoard& board = run.Game.Board;
    std::vector<std::string> lines;
    lines.reserve(2 + board.Words.size() * FieldsPerWord);
    lines.push_back(board.HeaderLine);
    lines.push_back(std::string(1, FillerLineCharacter));
    for (const WordEntry& word : board.Words) {
        lines.push_back(word.Answer);
        lines.push_back(word.Scrambled);
        lines.push_back(word.Champion);
        lines.push_back(word.PreviousWord);
        lines.push_back(word.LastGuesser);
        lines.push_back(word.LastGuessDate);
    }
    WriteTextFile(run.Visit.GameDir + std::string(name), lines, FileLife::GameData);
    // Ends the notice line on the caller's screen; it adds nothing to the file.
    WriteLine(run);
    run.Game.LevelChanged = false;
}

void SaveLevelIfChanged(GameRun& run)
{
    if (!run.Game.LevelChanged) {
        return;
    }
    ClearScreen(run.Output, run.Visit);
    // Eleven line ends put the notice on the twelfth row. Its 24 characters after 28 spaces leave
    // 28 free on an 80-column screen, so it stands centred.
    for (int i = 0; i < 11; ++i) {
        WriteLine(run);
    }
    WriteColoured(run.Output, run.Visit,
                  std::string(28, ' ') + "Updating Level " + DigitsText(run.Game.CurrentLevel) +
                      " Data...",
                  Colour::BrightWhite);
    WriteLevelFile(run, run.Game.CurrentLevel);
}
