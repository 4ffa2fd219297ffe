// A screen file with its colour codes and version mark, as the game's menu shows it: the menu
// screen TANGLO.MGR to an ANSI caller, TANGLO.MNG to a caller without graphics.
#include <string>

#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzScreenFile(std::string_view input)
{
    for (const std::string_view graphicsCode : {"GR", "NG"}) {
        InstallFuzzGame();
        fake::PutFile(GameFile("TANGLO.M" + std::string(graphicsCode)), input);
        PutDropFile("DOOR.SYS", DoorSysBytes("JOHN DOE", graphicsCode));
        TypeCallerKeys({"V", "\r", "Q"});
        RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
    }
}
