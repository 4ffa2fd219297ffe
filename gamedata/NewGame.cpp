// A new game: the fresh player file and the three levels seeded from the built-in words.
#include "gamedata/NewGame.h"

#include <string>

#include "door/CallerOutput.h"
#include "door/DoorEvents.h"
#include "door/DoorRun.h"
#include "gamedata/DateFile.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/PlayerFile.h"
#include "gamedata/Scrambler.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/RunTimeText.h"

namespace {

// A player file of this many bytes or fewer holds no game.
constexpr long LongestEmptyPlayerFile = 10;
// Paces the seeding lines on the screen.
constexpr double SeedingPause = 0.01;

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

void StartNewGameIfNeeded(DoorRun& run)
{
    if (OpenForByteAccess(run.Visit.GameDir + "_TANGLO.PLA") > LongestEmptyPlayerFile) {
        return;
    }
    ClearScreen(run);
    CreatePlayerFile(run);
    SeedLevels(run);
}

void CreatePlayerFile(DoorRun& run)
{
    const std::string path = run.Visit.GameDir + "_TANGLO.PLA";
    ClearScreen(run);
    if (FileExists(path)) {
        DeleteFile(path);
    }
    WriteRainbow(run, "\nCreating Player Stats...");
    std::string bytes = EncodePlayerRecord({"NO TOP SCORE", 0});
    const std::string freeRecord = EncodePlayerRecord({"EMPTY", 0});
    for (int r = 2; r <= PlayerRecordCount; ++r) {
        bytes += freeRecord;
    }
    WriteFileBytes(path, bytes);
    WaitSeconds(run, 1);
    WriteDateFile(run);
}

void SeedLevels(DoorRun& run)
{
    GameState& game = run.Game;
    WaitSeconds(run, 1);
    SeedRandom(game.Random, TimeOfDay());
    for (int level = 1; level <= 3; ++level) {
        ClearScreen(run);
        game.CurrentLevel = level;
        const std::string today = TodayDate();
        for (int n = 1; n <= 15; ++n) {
            WordEntry& word = game.Board.Words[static_cast<std::size_t>(n - 1)];
            word.Answer = SeedWordList[static_cast<std::size_t>(15 * (level - 1) + n - 1)];
            WriteColoured(
                run, "Scrambling Word " + DigitsText(n) + " for Level " + DigitsText(level) + "...",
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
        WriteColoured(run, "Updating Level " + DigitsText(level) + " Data...", Colour::BrightWhite);
        WriteLevelFile(run, level);
        WaitSeconds(run, 1);
    }
}
