// The date file _TANGLO.DAT: the date of the last save and the door sysop.
#pragma once

#include <string>
#include <string_view>

struct GameRun;

void ReadDateFile(GameRun& run);
// The monthly reset, then the date file written anew with today's date (or the stored date,
// when its month is later) and DoorSysop. A run that has not read the date file yet reads it
// first, so that the reset compares with the stored date and the stored door sysop is kept.
void WriteDateFile(GameRun& run);
// Today's date (or the stored one, when its month is later) and the door sysop (read first when
// this run has not read the date file) as a date file of that name; no monthly reset, and the
// dates in memory stay as they are. Returns the date written.
std::string WriteDatesAs(GameRun& run, std::string_view name);
