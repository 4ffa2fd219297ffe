// The fuzz targets: one for each reader of what reaches the door from outside (files left by
// the BBS, the sysop, another node or an earlier program, and the bytes of the caller's line
// and the local keyboard). Each is a plain function of one input, so that libFuzzer and the
// unit test that replays the corpora call the same body.
#pragma once

#include <string_view>

void FuzzDoorSys(std::string_view input);
void FuzzChainTxt(std::string_view input);
void FuzzDorinfo(std::string_view input);
void FuzzNodeRecord(std::string_view input);
void FuzzLevelFile(std::string_view input);
void FuzzPlayerFile(std::string_view input);
void FuzzDateFile(std::string_view input);
void FuzzHandOver(std::string_view input);
void FuzzGameLock(std::string_view input);
void FuzzScreenFile(std::string_view input);
void FuzzHelpText(std::string_view input);
void FuzzTelnet(std::string_view input);
void FuzzKeyDecoder(std::string_view input);
void FuzzRunTimeText(std::string_view input);
void FuzzTextLines(std::string_view input);

struct FuzzTarget
{
    std::string_view Name; // also the folder of its corpus and its crashes
    void (*Run)(std::string_view input);
};

inline constexpr FuzzTarget FuzzTargets[] = {
    {"DoorSys", FuzzDoorSys},       {"ChainTxt", FuzzChainTxt},
    {"Dorinfo", FuzzDorinfo},       {"NodeRecord", FuzzNodeRecord},
    {"LevelFile", FuzzLevelFile},   {"PlayerFile", FuzzPlayerFile},
    {"DateFile", FuzzDateFile},     {"HandOver", FuzzHandOver},
    {"GameLock", FuzzGameLock},     {"ScreenFile", FuzzScreenFile},
    {"HelpText", FuzzHelpText},     {"Telnet", FuzzTelnet},
    {"KeyDecoder", FuzzKeyDecoder}, {"RunTimeText", FuzzRunTimeText},
    {"TextLines", FuzzTextLines}};
