// The level file _TANGLO.LV1, as the game checks, shows and rewrites it and as the maintenance
// program lists and edits its words: a caller's visit and the door sysop's.
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

void PlayLevelOne(std::string_view level, std::string_view callerName,
                  const std::vector<std::string_view>& keys);

void PlayLevelOne(std::string_view level, std::string_view callerName,
                  const std::vector<std::string_view>& keys)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.LV1"), level);
    PutDropFile("DOOR.SYS", DoorSysBytes(callerName));
    TypeCallerKeys(keys);
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
}

} // namespace

void FuzzLevelFile(std::string_view input)
{
    // A caller guesses and leaves for level 2, which writes level 1 back when it changed.
    PlayLevelOne(input, "JOHN DOE",
                 {"1", "E1\r", "\r", "S1\r", "\r", "S15\r", "WRONG\r", "L2\r", "Q\r", "Q"});
    PlayLevelOne(input, "JANE SYSOP", SysopVisitKeys());
}
