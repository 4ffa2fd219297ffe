// The entry of TANGLO-S, the maintenance program.
#include "door/DoorEntry.h"
#include "maintenance/MaintenanceMenu.h"

namespace {

void EnterMaintenance(DoorRun& run)
{
    RunMaintenance(run);
}

} // namespace

int main(int argc, char** argv)
{
    return RunDoorProgram(argc, argv, EnterMaintenance);
}
