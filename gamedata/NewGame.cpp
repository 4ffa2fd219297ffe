// A new game: the fresh player file and the three levels seeded from the built-in words.
#include "gamedata/NewGame.h"

#include <iterator>
#include <string>

#include "door/Dialogue.h"
#include "door/DoorEvents.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CharsetMemory.h"
#include "gamedata/DateFile.h"
#include "gamedata/GameRun.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/PlayerFile.h"
#include "gamedata/Scrambler.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/FileWrites.h"
#include "platform/RunTimeText.h"

namespace {

// Paces the seeding lines on the screen.
constexpr double SeedingPause = 0.01;

// A file of a new game: written first under a name of its own, then renamed into place.
struct NewGameFile
{
    const char* Written;
    const char* InPlace;
};

// The new player file comes last: its presence under its own name marks the new game as
// complete, and its rename ends the putting in place.
const NewGameFile NewGameFiles[] = {{"_TANGLO.NV1", "_TANGLO.LV1"},
                                    {"_TANGLO.NV2", "_TANGLO.LV2"},
                                    {"_TANGLO.NV3", "_TANGLO.LV3"},
                                    {"_TANGLO.NDT", "_TANGLO.DAT"},
                                    {"_TANGLO.NPL", "_TANGLO.PLA"}};
const NewGameFile& NewDateFile = NewGameFiles[3];
const NewGameFile& NewPlayerFile = NewGameFiles[4];

std::string GamePath(const GameRun& run, std::string_view name);
std::string FreshPlayerFile();
void ShowCreatingPlayerStats(GameRun& run);
void SeedLevels(GameRun& run);
void FinishNewGame(GameRun& run);

std::string GamePath(const GameRun& run, std::string_view name)
{
    return run.Visit.GameDir + std::string(name);
}

// The top-score record with no top score, then 299 free records.
std::string FreshPlayerFile()
{
    std::string bytes = EncodePlayerRecord({"NO TOP SCORE", 0});
    const std::string freeRecord = EncodePlayerRecord({"EMPTY", 0});
    for (int r = 2; r <= PlayerRecordCount; ++r) {
        bytes += freeRecord;
    }
    return bytes;
}

void ShowCreatingPlayerStats(GameRun& run)
{
    ClearScreen(run.Output, run.Visit);
    WriteRainbow(run.Output, run.Visit, "\nCreating Player Stats...");
}

// The three levels from the seed words, each under its new game name.
void SeedLevels(GameRun& run)
{
    GameState& game = run.Game;
    WaitSeconds(run, 1);
    SeedRandom(game.Random, TimeOfDay());
    for (int level = 1; level <= 3; ++level) {
        ClearScreen(run.Output, run.Visit);
        game.CurrentLevel = level;
        const std::string today = TodayDate();
        for (int n = 1; n <= 15; ++n) {
            WordEntry& word = game.Board.Words[static_cast<std::size_t>(n - 1)];
            word.Answer = SeedWordList[static_cast<std::size_t>(15 * (level - 1) + n - 1)];
            WriteColoured(run.Output, run.Visit,
                          "Scrambling Word " + DigitsText(n) + " for Level " + DigitsText(level) +
                              "...",
                          Colour::BrightGreen);
            WriteLine(run);
            word.PreviousWord = "NONE";
            word.LastGuesser = "NO ONE";
            word.LastGuessDate = today;
            word.Champion = "NO ONE";
            ScrambleWord(run, n);
            WaitSeconds(run, SeedingPause);
        }
        WriteLine(run);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, "Updating Level " + DigitsText(level) + " Data...",
                      Colour::BrightWhite);
        WriteBoardFile(run, NewGameFiles[level - 1].Written);
        WaitSeconds(run, 1);
    }
}

// A complete new game (its player file written) is renamed into place file by file, the
// player file last, so that a run cut off among the renames leaves the rest to the next one;
// an incomplete one is dropped and the old game stays.
void FinishNewGame(GameRun& run)
{
    // Each name is looked for once: at every start, none of them is there.
    bool there[std::size(NewGameFiles)] = {};
    for (std::size_t i = 0; i < std::size(NewGameFiles); ++i) {
        there[i] = FileExists(GamePath(run, NewGameFiles[i].Written));
    }
    const bool complete = there[std::size(NewGameFiles) - 1];
    for (std::size_t i = 0; i < std::size(NewGameFiles); ++i) {
        const NewGameFile& file = NewGameFiles[i];
        const std::string written = GamePath(run, file.Written);
        if (!there[i]) {
            continue;
        }
        if (complete) {
            RenameFile(written, GamePath(run, file.InPlace), FileLife::GameData);
        } else {
            DeleteFile(written);
        }
    }
}

} // namespace

const std::array<std::string_view, 45> SeedWordList = {
    "AURICLE",       "HIDEOUS",         "DIGITAL",        "IGUANA",        "METRIC",
    "LEVITY",        "REDOUND",         "NEUTRAL",        "NEXUS",         "BONDED",
    "OCTAGON",       "PARQUET",         "SOPRANO",        "TOKEN",         "TYPHOON",
    "VINDICTIVE",    "WEREWOLF",        "SPURIOUS",       "PINCUSHION",    "IRRIGATE",
    "HAPHAZARD",     "FORTRESS",        "FRANCHISE",      "DISCRIPTION",   "TRANSPORTER",
    "POLYGRAPH",     "INTERFACE",       "SOFTWARE",       "SYSTEMATIC",    "SYNTHESIS",
    "ARCHITECTURAL", "MISCELLANEOUS",   "ADMINISTRATIVE", "INTERNATIONAL", "THUNDERSTORM",
    "MANUFACTURING", "COMPETITIVENESS", "OCEANOGRAPHER",  "OCCUPATIONAL",  "RECONNAISSANCE",
    "GOVERNMENTAL",  "INTERGALACTIC",   "OPHTHALMOLOGY",  "ENTREPRENEUR",  "REPRESENTATIVE"};

void StartNewGameIfNeeded(GameRun& run)
{
    FinishNewGame(run);
    // The player file decides: a game whose player file holds callers is never seeded again,
    // whatever its level files hold, so that no champion is lost to a damaged level file.
    if (OpenForByteAccess(GamePath(run, "_TANGLO.PLA")) > LongestEmptyPlayerFile) {
        return;
    }
    ClearScreen(run.Output, run.Visit);
    StartNewGame(run);
}

void StartNewGame(GameRun& run)
{
    // An earlier new game cut off part-way goes first, so that its files never mix with these.
    FinishNewGame(run);
    ShowCreatingPlayerStats(run);
    WaitSeconds(run, 1);
    SeedLevels(run);
    // The monthly reset that the date file's writing runs would find nothing to free in the
    // fresh player file.
    const std::string today = WriteDatesAs(run, NewDateFile.Written);
    WriteFileBytes(GamePath(run, NewPlayerFile.Written), FreshPlayerFile(), FileLife::GameData);
    FinishNewGame(run);
    ForgetOtherCallersTerminals(run.Visit.GameDir, run.Visit.CallerName);
    run.Game.Dates.LastSaveDate = today;
    run.Game.Dates.Loaded = true;
}

void CreatePlayerFile(GameRun& run)
{
    ShowCreatingPlayerStats(run);
    // Replaced in one step: a visit cut off here keeps the old file.
    WriteFileBytes(GamePath(run, "_TANGLO.PLA"), FreshPlayerFile(), FileLife::GameData);
    ForgetOtherCallersTerminals(run.Visit.GameDir, run.Visit.CallerName);
    WaitSeconds(run, 1);
    WriteDateFile(run);
}
