// The values of the current visit, filled once at every start of the game or maintenance
// program: hand-over files, node configuration, drop file and port settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct VisitState
{
    std::string GameDir;     // ends in "\"
    std::string VersionText; // "v8.20"
    // A continued visit: another program of the door handed it over (its text form is "1"; "0"
    // for a new visit).
    bool IsReturning = false;
    std::string StartParam;
    std::array<std::string, 81> DropLine{}; // entries 1 to 80; entry 0 unused
    std::string CallerName;
    std::string BbsName;
    std::string SysopName;
    int NodeNumber = 0;
    bool LocalMode = false;
    std::string ConnectText;
    std::string GraphicsMode; // "GR" or "NG"
    // Time of day (seconds since the midnight before ClockStartTime) at which the caller's time
    // is up; may pass 86400.
    double VisitEndTime = 0;
    // The time of day at the program's start and the steady clock then. Every deadline of the
    // run counts on from them on the steady clock, so that a visit across midnight keeps its
    // limits and a step of the wall clock moves none of them.
    double ClockStartTime = 0;
    double ClockStartSteady = 0;
    std::string ProductTitle = "TANGLO";
    std::string RuleLine;
    std::string DropFilePath;
    std::string LockedBaud;
    int BbsType = 0;
    int UseFossil = 0;
    int ComPort = 0;
    std::int32_t BaudRate = 0;
    int DataBits = 8;
    int ParityCode = 0;
    int FlowCode = 3;
    std::string CrText;
    std::string LfText;
    std::string CrLfText;
    std::string BellText;
    std::string LocalBackspaceText;
    std::string RemoteBackspaceText;
};
