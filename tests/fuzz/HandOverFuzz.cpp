// The hand-over files _TANGLO.POS (how a program was started) and _TANGLO.TMP (the visit that
// the previous program handed over): the input holds the two, split at a line "--8<--". The
// game reads both when it is started without arguments; the maintenance program is started as
// the game starts it and reads _TANGLO.TMP.
#include <string>

#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzHandOver(std::string_view input)
{
    const std::vector<std::string> parts = SplitInputParts(input, 2);

    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.POS"), parts[0]);
    fake::PutFile(GameFile("_TANGLO.TMP"), parts[1]);
    // The keys come from the sysop's keyboard: _TANGLO.POS may make it a local visit.
    PressLocalKeys(TouringVisitKeys());
    RunPrograms("TANGLO-M.OVL", {});

    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.TMP"), parts[1]);
    PressLocalKeys({"3", "\r", "H", "X", "Q", "Q"});
    RunPrograms("TANGLO-S.OVL", {"1", "_TANGLO.C01"});
}
