// DOOR.SYS in each form the door reads, at the start of a visit of the game. The input's first
// line is node 1's BBS type code (1 to 16, plus 100 for a FOSSIL node; on VBBS and WWIV boards
// the caller's name comes from the CHAIN.TXT beside it) and, after a comma, how many groups of
// the touring visit's keys the caller types before going quiet (all when there is no comma):
// the drop file's screen length and time left meet the page pause, the time limit and the
// inactivity exit at every point of the visit. The rest of the input is the drop file.
#include <algorithm>
#include <vector>

#include "platform/RunTimeText.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzDoorSys(std::string_view input)
{
    const std::size_t lineEnd = input.find('\n');
    const std::string_view firstLine = input.substr(0, lineEnd);
    const std::string_view doorSys =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const std::size_t comma = firstLine.find(',');
    // The record holds the type code as a 16-bit integer.
    const double code = std::clamp(Val(firstLine.substr(0, comma)), -32768.0, 32767.0);
    std::vector<std::string_view> keys = TouringVisitKeys();
    if (comma != std::string_view::npos) {
        const double typed = Val(firstLine.substr(comma + 1));
        keys.resize(static_cast<std::size_t>(std::clamp(typed, 0.0, double(keys.size()))));
    }

    VisitBoard(static_cast<int>(code), "DOOR.SYS", "DOOR.SYS", doorSys, keys);
}
