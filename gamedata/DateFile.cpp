// The date file _TANGLO.DAT: the date of the last save and the door sysop.
#include "gamedata/DateFile.h"

#include <string>
#include <vector>

#include "gamedata/GameRun.h"
#include "gamedata/MonthlyReset.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"
#include "platform/FileWrites.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"

namespace {

const std::string_view DateFileName = "_TANGLO.DAT";

void ReadDateFileIfUnread(GameRun& run);

// A visit can end before its start has read the date file (its time up at the first line):
// an empty date would then count as a month change and an empty name would replace the door
// sysop. A missing file leaves the dates as they are.
void ReadDateFileIfUnread(GameRun& run)
{
    if (!run.Game.Dates.Loaded && FileExists(run.Visit.GameDir + std::string(DateFileName))) {
        ReadDateFile(run);
    }
}

} // namespace

void ReadDateFile(GameRun& run)
{
    const std::vector<std::string> lines =
        ReadTextLines(run.Visit.GameDir + std::string(DateFileName));
    GameDates& dates = run.Game.Dates;
    dates.LastSaveDate = lines.size() > 0 ? lines[0] : std::string();
    // The door sysop's name is shown, and compared with the caller's: characters only.
    dates.DoorSysop = lines.size() > 1 ? PrintableText(lines[1]) : std::string();
    dates.Loaded = true;
}

void WriteDateFile(GameRun& run)
{
    ReadDateFileIfUnread(run);
    MonthlyReset(run);
    // The file now holds today's date: a later write in the same run finds no month change.
    GameDates& dates = run.Game.Dates;
    dates.LastSaveDate = WriteDatesAs(run, DateFileName);
    dates.Loaded = true;
}

std::string WriteDatesAs(GameRun& run, std::string_view name)
{
    ReadDateFileIfUnread(run);
    // A clock stepped back into an earlier month keeps the later date that is stored, so that
    // the month is not taken for a new one again when the clock is right once more.
    const std::string& lastSave = run.Game.Dates.LastSaveDate;
    const std::string today = TodayDate();
    const std::string date = MonthIsLater(lastSave, today) ? lastSave : today;
    // Most saves find the file as they would write it (the same day, the same door sysop): it is
    // replaced, and the disk waited for, only when it would change.
    const std::string path = run.Visit.GameDir + std::string(name);
    const std::string bytes = JoinTextLines({date, run.Game.Dates.DoorSysop});
    if (!FileHoldsBytes(path, bytes)) {
        WriteFileBytes(path, bytes, FileLife::GameData);
    }
    return date;
}
