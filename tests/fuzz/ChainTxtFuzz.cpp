// CHAIN.TXT, from which a visit on a WWIV board takes the caller's name, beside node 1's
// DOOR.SYS.
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

constexpr int WwivBbsType = 14;

} // namespace

void FuzzChainTxt(std::string_view input)
{
    VisitBoard(WwivBbsType, "DOOR.SYS", "CHAIN.TXT", input, TouringVisitKeys());
}
