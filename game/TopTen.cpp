// The score screen: the top score of record 1 and the month's ten best callers.
#include "game/TopTen.h"

#include <string>
#include <utility>

#include "door/Dialogue.h"
#include "door/Pauses.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "gamedata/PlayerFile.h"
#include "platform/DosFiles.h"

namespace {

// Shows the top score kept in record 1 and below it the ten highest scores of the other records.
// ShowTopTen reads record 1 directly, while LoadRanking decodes the player file into memory and
// sorts positions 2 to 300 upwards, so the list is taken from the end backwards. The sort changes
// only the returned Ranking, not the order of records in the file.
const std::string ListIndent(21, ' ');

std::string PlayerFilePath(const GameRun& run);
void WriteIndent(GameRun& run);

std::string PlayerFilePath(const GameRun& run)
{
    return run.Visit.GameDir + "_TANGLO.PLA";
}

void WriteIndent(GameRun& run)
{
    WriteColoured(run.Output, run.Visit, ListIndent, Colour::BrightWhite);
}

} // namespace

Ranking LoadRanking(GameRun& run)
{
    const std::string path = PlayerFilePath(run);
    Ranking ranking;
    const long length = OpenForByteAccess(path);
    // With no bytes the loop below does not run, and the ranking keeps its zero scores and empty
    // names.
    const std::string bytes = length > 0 ? ReadFileBytes(path) : std::string();
    // Rounds up, so a cut-off last record still counts: one byte more than a full record gives 2.
    const std::size_t records = (bytes.size() + PlayerRecordLength - 1) / PlayerRecordLength;
    // Records past 300 are left out, which also keeps r inside the arrays; index 0 stays unused.
    for (std::size_t r = 1; r <= records && r <= PlayerRecordCount; ++r) {
        const PlayerRecord record =
            DecodePlayerRecord(std::string_view(bytes).substr((r - 1) * PlayerRecordLength));
        ranking.Scores[r] = record.Score;
        ranking.Names[r] = record.Name;
    }
    // The exchange method: equal scores never change places, so of equal scores the higher
    // record number ends nearer position 300, that is higher in the list.
    for (std::size_t i = PlayerRecordCount; i >= 2; --i) {
        // Each pass carries the highest score of positions 2 to i up to position i: 50, 20, 30
        // becomes 20, 50, 30 and then 20, 30, 50. Starting at 2 keeps the top score of record 1
        // out of the sort.
        for (std::size_t j = 2; j + 1 <= i; ++j) {
            if (ranking.Scores[j] > ranking.Scores[j + 1]) {
                std::swap(ranking.Scores[j], ranking.Scores[j + 1]);
                // Names move with their scores, as the two arrays are tied only by position.
                std::swap(ranking.Names[j], ranking.Names[j + 1]);
            }
        }
    }
    return ranking;
}

void ShowTopTen(GameRun& run)
{
    ClearScreen(run.Output, run.Visit);
    const PlayerRecord top =
        DecodePlayerRecord(ReadRecord(PlayerFilePath(run), PlayerRecordLength, 1));
    WriteIndent(run);
    WriteColoured(run.Output, run.Visit, " >>>>>>>> TOP MONTHLY SCORE <<<<<<< ",
                  Colour::WhiteOnBlue);
    WriteLine(run);
    WriteLine(run);
    WriteIndent(run);
    WriteColoured(run.Output, run.Visit, "***   " + top.Name + " " + ScoreText(top.Score),
                  Colour::BrightGreen);
    WriteLine(run);
    WriteLine(run);
    WriteIndent(run);
    WriteColoured(run.Output, run.Visit, " >>>> MONTHLY `TOP 10' Players <<<< ",
                  Colour::WhiteOnBlue);
    WriteLine(run);
    WriteLine(run);
    const Ranking ranking = LoadRanking(run);
    run.Output.CycleStep = 1;
    for (int k = 1; k <= 10; ++k) {
        // The best caller stands at 300 and the tenth at 291.
        const std::size_t position = static_cast<std::size_t>(301 - k);
        WriteIndent(run);
        // The extra space before 1 to 9 lines them up with 10.
        WriteColoured(run.Output, run.Visit,
                      "#" + std::string(k < 10 ? " " : "") + std::to_string(k),
                      Colour::BrightWhite);
        WriteCycleColour(run.Output, run.Visit,
                         "   " + ranking.Names[position] + " " +
                             ScoreText(ranking.Scores[position]));
        run.Output.CycleStep += 1;
        WriteLine(run);
    }
    PressEnter(run, 25);
}
