// The installer's working values and their translation to and from the node record.
#include "installer/InstallerRun.h"

#include <array>
#include <cmath>

namespace {

constexpr int FossilOffset = 100;

constexpr std::array<const char*, 16> BbsTypeNames = {
    "Wildcat!", "VBBS",    "TAG",        "Synchronet",        "Ultra",   "Power Board",
    "Spitfire", "PCBoard", "GAP",        "Telegard",          "Tri BBS", "Power BBS",
    "Renegade", "WWIV",    "All Others", "Use DORINFO(x).DEF"};

// The last digit of the node number, which names a DORINFO board's drop files.
char LastNodeDigit(int node);

char LastNodeDigit(int node)
{
    return static_cast<char>('0' + node % 10);
}

// The texts that the answers and the node record hold alike, from one to the other.
template <typename From, typename To> void CopyTexts(const From& from, To& to)
{
    to.BbsName = from.BbsName;
    to.SysopFirstName = from.SysopFirstName;
    to.SysopLastName = from.SysopLastName;
    to.DropFilePath = from.DropFilePath;
    to.GameDirPath = from.GameDirPath;
    to.LockedBaud = from.LockedBaud;
    to.AsciiBulletinPath = from.AsciiBulletinPath;
    to.ColorBulletinPath = from.ColorBulletinPath;
    to.MaxBaud = from.MaxBaud;
}

} // namespace

InstallAnswers AnswersFromNodeConfig(const NodeConfig& config)
{
    InstallAnswers answers;
    CopyTexts(config, answers);
    if (config.BbsTypeCode > FossilOffset) {
        answers.BbsType = config.BbsTypeCode - FossilOffset;
        answers.Io = IoMode::Fossil;
    } else {
        answers.BbsType = config.BbsTypeCode;
        answers.Io = IoMode::Internal;
    }
    return answers;
}

NodeConfig NodeConfigFromAnswers(const InstallAnswers& answers)
{
    NodeConfig config;
    CopyTexts(answers, config);
    config.BbsTypeCode = static_cast<std::int16_t>(
        answers.BbsType + (answers.Io == IoMode::Fossil ? FossilOffset : 0));
    return config;
}

std::string BbsTypeName(int type)
{
    if (type < 1 || type > static_cast<int>(BbsTypeNames.size())) {
        return "";
    }
    return BbsTypeNames[static_cast<std::size_t>(type - 1)];
}

std::string DropFileToAskAbout(int type, int node)
{
    if (type == DorinfoBbsType) {
        return std::string("DORINFO") + LastNodeDigit(node) + ".DEF";
    }
    return "DOOR.SYS";
}

std::string DropFileToStore(int type, int node)
{
    if (type == DorinfoBbsType) {
        return std::string("DOOR0") + LastNodeDigit(node) + ".SYS";
    }
    return "DOOR.SYS";
}

bool IsNodeNumber(double value, int lowest)
{
    // A fraction names no node file, so 2.5 is refused like 100.
    return value >= lowest && value <= 99 && std::floor(value) == value;
}
