// The date file _TANGLO.DAT: the date of the last save, which decides the monthly reset, and
// the door sysop, who may open maintenance and edit the door sysop there.
#include "platform/fake/FakePlatform.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

void VisitWithDateFile(std::string_view dates, std::string_view callerName);

void VisitWithDateFile(std::string_view dates, std::string_view callerName)
{
    InstallFuzzGame();
    fake::PutFile(GameFile("_TANGLO.DAT"), dates);
    PutDropFile("DOOR.SYS", DoorSysBytes(callerName));
    TypeCallerKeys({"V", "\r", "S", "3", "\r", "Q", "Q"});
    RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
}

} // namespace

void FuzzDateFile(std::string_view input)
{
    // The door sysop named in the seeds, and a caller who is no sysop at all.
    VisitWithDateFile(input, "DOOR KEEPER");
    VisitWithDateFile(input, "JOHN DOE");
}
