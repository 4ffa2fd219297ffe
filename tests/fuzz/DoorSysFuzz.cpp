// DOOR.SYS in each form the door reads, at the start of a visit of the game: the input's first
// line is node 1's BBS type code (1 to 16, plus 100 for a FOSSIL node; on VBBS and WWIV boards
// the caller's name comes from the CHAIN.TXT beside it), the rest is the drop file.
#include <algorithm>

#include "platform/RunTimeText.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzDoorSys(std::string_view input)
{
    const std::size_t lineEnd = input.find('\n');
    const std::string_view codeLine = input.substr(0, lineEnd);
    const std::string_view doorSys =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    // The record holds the type code as a 16-bit integer.
    const double code = std::clamp(Val(codeLine), -32768.0, 32767.0);

    InstallFuzzGame();
    InstallNodeRecord(static_cast<int>(code), "DOOR.SYS");
    PutDropFile("DOOR.SYS", doorSys);
    TypeCallerKeys(TouringVisitKeys());
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
}
