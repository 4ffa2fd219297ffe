// The entry of TANGLO-S, the maintenance program.
#include "door/DoorEntry.h"
#include "maintenance/MaintenanceMenu.h"
#include "platform/SerialPortKit.h"

namespace {

void EnterMaintenance(DoorRun& run)
{
    RunMaintenance(run);
}

} // namespace

int main(int argc, char** argv)
{
    HoldSignalsAtStart();
    return RunDoorProgram(argc, argv, EnterMaintenance);
}
