// The date file _TANGLO.DAT: the date of the last save and the door sysop.
#pragma once

struct DoorRun;

void ReadDateFile(DoorRun& run);
// The monthly reset, then the date file written anew with today's date and DoorSysop.
void WriteDateFile(DoorRun& run);
