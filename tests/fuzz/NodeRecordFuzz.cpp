// Node 1's configuration record _TANGLO.C01, as the launcher checks it and the game reads it,
// then as the installer loads it for editing and saves it again, and the visit on the saved
// record.
#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzNodeRecord(std::string_view input)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.C01"), input);
    TypeCallerKeys(TouringVisitKeys());
    RunPrograms("TANGLO", {"_TANGLO.C01"});

    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.C01"), input);
    // The launcher's "/I1": the installer opens node 1 on its edit screen, where "S" saves it.
    fake::PutFile(GameFile("TANGLOSU.DAT"), "1\r\n");
    fake::PressLocalKey("S");
    RunPrograms("TANGLOSU.OVL", {});
    TypeCallerKeys(TouringVisitKeys());
    RunPrograms("TANGLO", {"_TANGLO.C01"});
}
