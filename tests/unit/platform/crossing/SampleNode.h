// A node record filled in as the installer fills it, for the tests of every program that reads
// one: each test changes only the fields that it is about.
#pragma once

#include "platform/crossing/NodeConfig.h"

// Node of "MY BBS" (a Wildcat! board, type 1) whose sysop is SAM SYSOP, with its drop file
// C:\BBS\DOOR.SYS, the game in C:\GAME, no locked rate, no bulletins and 14400 at most.
inline NodeConfig SampleNode()
{
    NodeConfig config;
    config.BbsName = "MY BBS";
    config.SysopFirstName = "SAM";
    config.SysopLastName = "SYSOP";
    config.DropFilePath = "C:\\BBS\\DOOR.SYS";
    config.GameDirPath = "C:\\GAME";
    config.LockedBaud = "NO";
    config.AsciiBulletinPath = "Option Not Selected";
    config.ColorBulletinPath = "Option Not Selected";
    config.BbsTypeCode = 1;
    config.MaxBaud = "14400";
    return config;
}
