// The values of the current visit, filled once at every start of the game or maintenance
// program: hand-over files, node configuration, drop file and port settings.
#pragma once

#include <cstdint>
#include <string>

// The lines of the BBS's drop file (DOOR.SYS, or the launcher's file of that form) that the door
// uses, by their line numbers there; the other lines are not kept. A local visit fills them as
// a drop file would.
// The longest caller's name that the door takes from outside (a drop file, CHAIN.TXT, a "*"
// name): the longest that every screen shows whole, the game-in-use notice's centred line of 79
// columns holding 42 characters besides the name. A longer name is cut there, where it enters.
constexpr std::size_t LongestCallerName = 37;

struct DropFileFields
{
    std::string Port;         // line 1: "COM1:"; "COM0:" or "COM0" means no port
    std::string ConnectRate;  // line 2: the caller's connect rate
    std::string DataBits;     // line 3: data bits, only its first character counts ("7", "8")
    std::string NodeText;     // line 4: the node number
    std::string CallerName;   // line 10: in upper case, characters only once read
    std::string SecondsLeft;  // line 18: the seconds left for this call
    std::string MinutesLeft;  // line 19: the minutes left
    std::string GraphicsCode; // line 20: "GR", "NG" or another value such as "7E"
    std::string ScreenLength; // line 21: the caller's screen length, for the page pause
};

struct VisitState
{
    std::string GameDir;     // ends in "\"
    std::string VersionText; // "v8.20"
    // A continued visit: another program of the door handed it over (its text form is "1"; "0"
    // for a new visit).
    bool IsReturning = false;
    std::string StartParam;
    DropFileFields Drop;
    std::string CallerName;
    std::string BbsName;
    std::string SysopName;
    int NodeNumber = 0;
    // The node that the node record's file name gives (_TANGLO.C07: 7), for the visit log until
    // the drop file names the node.
    int RecordNode = 0;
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
