// DORINFO1.DEF, which the launcher turns into node 1's DOOR01.SYS before it starts the game,
// and the visit that then reads the converted drop file.
#include "installer/InstallerRun.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzDorinfo(std::string_view input)
{
    VisitBoard(DorinfoBbsType, "DOOR01.SYS", "DORINFO1.DEF", input, TouringVisitKeys());
}
