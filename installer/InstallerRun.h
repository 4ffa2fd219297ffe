// The installer's working values: the answers for the node under work, the DigiBoard level,
// the node range and the edit-mode and node-label switches.
#pragma once

#include <string>

#include "platform/crossing/NodeConfig.h"

enum class IoMode
{
    Internal,
    Fossil
};

// The fields of the node record as texts without their padding, the BBS type and the I/O mode.
struct InstallAnswers
{
    std::string BbsName;
    std::string SysopFirstName;
    std::string SysopLastName;
    std::string DropFilePath;
    std::string GameDirPath;
    std::string LockedBaud;
    std::string AsciiBulletinPath = "Option Not Selected";
    std::string ColorBulletinPath = "Option Not Selected";
    std::string MaxBaud;
    int BbsType = 0; // 0 until chosen, then 1 to 16
    IoMode Io = IoMode::Internal;
};

struct InstallerRun
{
    InstallAnswers Answers;
    int DigiLevel = 0; // 0 no DigiBoard, 1 DIGIFOSSIL confirmed, 2 also DF ON/OFF in the batch
    int CurrentNode = 1;
    int LastNode = 1; // 0 when the run began with the launcher's preset node
    bool EditMode = false;
    bool ShowNodeLabel = false;
    std::string GameDirWithSlash;
};

// The BBS type that stands for DORINFO drop files.
constexpr int DorinfoBbsType = 16;

// The sysop's last name when the sysop has none: the light-shade block.
constexpr char NoLastName = '\xB0';

// The answers taken from a node record (FOSSIL when the type code is above 100).
InstallAnswers AnswersFromNodeConfig(const NodeConfig& config);

// The node record for the answers; the FOSSIL mode adds 100 to the type.
NodeConfig NodeConfigFromAnswers(const InstallAnswers& answers);

// The name of the BBS type as the edit screen shows it; empty for a number that is no type.
std::string BbsTypeName(int type);

// The drop file the sysop is asked about: DOOR.SYS, or DORINFO<d>.DEF for DORINFO boards.
std::string DropFileToAskAbout(int type, int node);

// The drop file name stored in the record: DOOR.SYS, or DOOR0<d>.SYS for DORINFO boards.
std::string DropFileToStore(int type, int node);

// True when the value is a whole node number from lowest to 99.
bool IsNodeNumber(double value, int lowest);
