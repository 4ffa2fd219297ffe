// The maintenance program's menu: resets, the door sysop, the maintenance help.
#pragma once

struct DoorRun;

// The maintenance menu loop; leaves only by handing the visit back or ending it.
[[noreturn]] void RunMaintenance(DoorRun& run);
