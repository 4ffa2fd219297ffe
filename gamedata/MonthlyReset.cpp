// The turn of the month, which frees every caller's record, and the game-full notice.
#include "gamedata/MonthlyReset.h"

#include <optional>
#include <string>
#include <string_view>

#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CharsetMemory.h"
#include "gamedata/GameRun.h"
#include "gamedata/PlayerFile.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/FileWrites.h"

namespace {

std::optional<long> MonthCount(std::string_view date);

// The month of an "MM-DD-YYYY" date as one count, so that months compare across the turn of a
// year; none when the text holds no such date.
std::optional<long> MonthCount(std::string_view date)
{
    if (date.size() < 10) {
        return std::nullopt;
    }
    long month = 0;
    long year = 0;
    for (const std::size_t at : {0, 1, 6, 7, 8, 9}) {
        if (date[at] < '0' || date[at] > '9') {
            return std::nullopt;
        }
        long& part = at < 2 ? month : year;
        part = part * 10 + (date[at] - '0');
    }
    if (month < 1 || month > 12) {
        return std::nullopt;
    }
    return year * 12 + month - 1;
}

} // namespace

bool MonthIsLater(std::string_view date, std::string_view than)
{
    const std::optional<long> month = MonthCount(date);
    const std::optional<long> other = MonthCount(than);
    return month && other && *month > *other;
}

void MonthlyReset(GameRun& run)
{
    // Only a month later than the stored one resets: a clock stepped back (NTP, a virtual
    // machine resumed) would otherwise free the new month's records again, and once more when
    // it came back. The year counts too, so that a game untouched from one March to the next
    // does not keep a year-old month's scores.
    const std::string& lastSave = run.Game.Dates.LastSaveDate;
    if (MonthCount(lastSave) && !MonthIsLater(TodayDate(), lastSave)) {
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

    const PlayerRecord best = BestScoreRecord(bytes);
    std::string fresh = EncodePlayerRecord(best);
    const std::string freeRecord = EncodePlayerRecord({"EMPTY", 0});
    for (int r = 2; r <= PlayerRecordCount; ++r) {
        fresh += freeRecord;
    }
    WriteFileBytes(path, fresh + beyond, FileLife::GameData);
    ForgetOtherCallersTerminals(run.Visit.GameDir, run.Visit.CallerName);
    const std::string name = best.Name.substr(0, best.Name.find_last_not_of(' ') + 1);
    LogVisitEvent(run, "monthly reset: callers' places freed, " + name + " kept on top");
}
