// DORINFO1.DEF, which the launcher turns into node 1's DOOR01.SYS before it starts the game,
// and the visit that then reads the converted drop file.
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

constexpr int DorinfoBbsType = 16;

} // namespace

void FuzzDorinfo(std::string_view input)
{
    InstallFuzzGame();
    InstallNodeRecord(DorinfoBbsType, "DOOR01.SYS");
    PutDropFile("DORINFO1.DEF", input);
    TypeCallerKeys(TouringVisitKeys());
    RunPrograms("TANGLO", {"^TANGLO.C01"});
}
