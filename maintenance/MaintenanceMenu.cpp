// Placeholder until the maintenance menu is written.
#include "maintenance/MaintenanceMenu.h"

#include "door/HandOverFiles.h"

void RunMaintenance(DoorRun& run)
{
    HandOver(run, "TANGLO-M.OVL");
}
