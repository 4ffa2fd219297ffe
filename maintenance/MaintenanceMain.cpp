// The entry of TANGLO-S, the maintenance program.
#include "door/DoorEntry.h"
#include "gamedata/GameRun.h"
#include "gamedata/GameWork.h"
#include "maintenance/MaintenanceMenu.h"
#include "platform/Wait.h"

int main(int argc, char** argv)
{
    HoldSignalsAtStart();
    GameRun run;
    RegisterGameWork(run);
    return RunDoorProgram(argc, argv, run, [&run] { RunMaintenance(run); });
}
