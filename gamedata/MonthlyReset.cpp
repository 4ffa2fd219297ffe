// The turn of the month, which frees every caller's record, and the game-full notice.
#include "gamedata/MonthlyReset.h"

#include <string>
#include <string_view>

#include "door/CallerOutput.h"
#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "gamedata/GameRun.h"
#include "gamedata/PlayerFile.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"

namespace {

bool SameMonthAndYear(std::string_view date, std::string_view today);
std::string_view Part(std::string_view date, std::size_t start, std::size_t length);

// A part of an "MM-DD-YYYY" date; empty when the date is too short to hold it.
std::string_view Part(std::string_view date, std::size_t start, std::size_t length)
{
    if (date.size() < start + length) {
        return {};
    }
    return date.substr(start, length);
}

// The month alone would let a game untouched from one March to the next keep a year-old
// month's scores, so the year counts too.
bool SameMonthAndYear(std::string_view date, std::string_view today)
{
    const std::string_view month = Part(date, 0, 2);
    const std::string_view year = Part(date, 6, 4);
    return !month.empty() && !year.empty() && month == Part(today, 0, 2) &&
           year == Part(today, 6, 4);
}

} // namespace

void MonthlyReset(GameRun& run)
{
    if (SameMonthAndYear(run.Game.Dates.LastSaveDate, TodayDate())) {
        return;
    }
    const std::string path = run.Visit.GameDir + "_TANGLO.PLA";
    std::string bytes = ReadFileBytes(path);
    // A file that holds no game (a new game not yet in place) has no record to free, and
    // filling it up would make it pass for a game.
    if (static_cast<long>(bytes.size()) <= LongestEmptyPlayerFile) {
        return;
    }
    const std::size_t gameLength =
        static_cast<std::size_t>(PlayerRecordLength) * static_cast<std::size_t>(PlayerRecordCount);
    // Records past the end of a short file read as zero bytes; records beyond 300 are kept.
    const std::string beyond = bytes.size() > gameLength ? bytes.substr(gameLength) : std::string();
    bytes.resize(gameLength, '\0');

    PlayerRecord best = DecodePlayerRecord(bytes);
    for (int r = 2; r <= PlayerRecordCount; ++r) {
        const PlayerRecord record = DecodePlayerRecord(
            std::string_view(bytes).substr(static_cast<std::size_t>((r - 1) * PlayerRecordLength)));
        if (record.Score > best.Score) {
            best = record;
        }
    }

    std::string fresh = EncodePlayerRecord(best);
    const std::string freeRecord = EncodePlayerRecord({"EMPTY", 0});
    for (int r = 2; r <= PlayerRecordCount; ++r) {
        fresh += freeRecord;
    }
    WriteFileBytes(path, fresh + beyond, FileLife::GameData);
    LogVisitEvent(run, "monthly reset: callers' places freed, " + best.Name + " kept on top");
}

void ShowGameFull(GameRun& run)
{
    // The notice ends the visit without writing a file, also when the time runs out inside it.
    run.WayOutBegun = true;
    run.EndReason = "game full";
    ClearScreen(run);
    for (int i = 0; i < 12; ++i) {
        WriteLine(run);
    }
    WriteColoured(run, CenterText("Sorry, Game Full!..Please Check Back Next Month!"),
                  Colour::BrightRed);
    WaitSeconds(run, 3);
    CloseDoor(run);
}
