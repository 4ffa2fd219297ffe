// The maintenance program's menu: resets, the door sysop, the maintenance help.
#pragma once

struct GameRun;

// The maintenance menu loop; leaves only by handing the visit back or ending it.
[[noreturn]] void RunMaintenance(GameRun& run);
