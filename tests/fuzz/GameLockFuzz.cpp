// The game lock _TANGLO.XYZ, written by whichever node holds the game: read when a visit
// starts, when a visit continues after a hand-over and when a visit ends.
#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzGameLock(std::string_view input)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.XYZ"), input);
    TypeCallerKeys({"V", "\r", "Q"});
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});

    // JOHN DOE's visit back from a hand-over, whose lock may be his own.
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.XYZ"), input);
    fake::PutFile(GameFile("_TANGLO.TMP"), VisitFileBytes("JOHN DOE", 2));
    TypeCallerKeys({"V", "\r", "Q"});
    RunPrograms("TANGLO-M.OVL", {"1", "_TANGLO.C01"});
}
