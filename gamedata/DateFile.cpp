// The date file _TANGLO.DAT: the date of the last save and the door sysop.
#include "gamedata/DateFile.h"

#include <string>
#include <vector>

#include "door/DoorRun.h"
#include "gamedata/MonthlyReset.h"
#include "platform/Clock.h"
#include "platform/DosFiles.h"

namespace {

std::string DateFilePath(const DoorRun& run);

std::string DateFilePath(const DoorRun& run)
{
    return run.Visit.GameDir + "_TANGLO.DAT";
}

} // namespace

void ReadDateFile(DoorRun& run)
{
    const std::vector<std::string> lines = ReadTextLines(DateFilePath(run));
    GameDates& dates = run.Game.Dates;
    dates.LastSaveDate = lines.size() > 0 ? lines[0] : std::string();
    dates.DoorSysop = lines.size() > 1 ? lines[1] : std::string();
}

void WriteDateFile(DoorRun& run)
{
    MonthlyReset(run);
    GameDates& dates = run.Game.Dates;
    const std::string today = TodayDate();
    WriteTextFile(DateFilePath(run), {today, dates.DoorSysop});
    // The file now holds today's date: a later write in the same run finds no month change.
    dates.LastSaveDate = today;
}
