// The turn of the month, which frees every caller's record.
#pragma once

#include <string_view>

struct GameRun;

// Frees every caller's record when today's month is later than that of the date last saved
// (years counted), or when no date was saved.
void MonthlyReset(GameRun& run);
// Whether the month of a date "MM-DD-YYYY" is later than the other's, years counted; false when
// either holds no such date.
bool MonthIsLater(std::string_view date, std::string_view than);
