// The help file TANGLO.HLP: prepared for and paged through in the full-screen viewer by an
// ANSI caller, listed page by page to a caller without graphics.
#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzHelpText(std::string_view input)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("TANGLO.HLP"), input);
    TypeCallerKeys({"I", "N", "N", "L", "D", "U", "P", "F", "D", "X", "Q"});
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});

    InstallFuzzGame();
    fake::PutFile(GameFile("TANGLO.HLP"), input);
    PutDropFile("DOOR.SYS", DoorSysBytes("JOHN DOE", "NG"));
    TypeCallerKeys({"I", "\r", "\r", "N", "Q"});
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
}
