// The player file _TANGLO.PLA: the caller looked up (or given a free record), the top ten,
// scores saved; then a visit in the next month, whose end clears the month's scores.
#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzPlayerFile(std::string_view input)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.PLA"), input);
    TypeCallerKeys(TouringVisitKeys());
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});

    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.PLA"), input);
    fake::SetClock("02-01-1995", 12 * 3600);
    TypeCallerKeys({"V", "\r", "Q"});
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
}
