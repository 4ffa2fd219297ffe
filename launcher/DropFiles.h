// The drop files that the launcher turns into the DOOR.SYS-style file the game reads: a DORINFO
// file and a DOOR32.SYS, and the names under which multi-node BBS software leaves DORINFO files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t DoorSysLineCount = 60;
constexpr std::size_t DorinfoLineCount = 12;
constexpr std::size_t Door32LineCount = 11;

// How a DOOR32.SYS connects the caller (its line 1).
enum class Door32LineType
{
    Local = 0,
    Serial = 1,
    Telnet = 2
};

// The fields of a DOOR32.SYS that the game needs, checked for their kind.
struct Door32Record
{
    Door32LineType LineType = Door32LineType::Local;
    long Handle = -1; // the serial or socket handle; -1 when the BBS passes none
    std::string Rate;
    std::string BbsId;
    std::string RealName;
    std::string Alias;
    std::string SecurityLevel;
    std::string MinutesLeft;
    std::string Emulation; // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
    std::string Node;
};

// The text without the blanks and tabs around it.
std::string Trimmed(std::string_view text);

// A number in the run-time's text form without its leading blank.
std::string WithoutBlanks(double value);

// The DORINFO file names to look for, in this order: the node's last digit (node 12 reads
// DORINFO2.DEF), past node 9 the node in hexadecimal (DORINFOA.DEF for node 10) and the
// letters from node 11 on (DORINFOA.DEF for node 11, up to DORINFOZ.DEF), then DORINFO1.DEF,
// which some software writes for every node.
std::vector<std::string> DorinfoFileNames(int node, std::string_view nodeText);

// The 60 DOOR.SYS lines (line 1 first) made from the lines of a DORINFO file, for the node
// nodeText, its texts as characters only (each control byte a "?"); fewer than 12 lines is
// run-time error 62, naming the file at path.
std::vector<std::string> DoorSysFromDorinfo(const std::vector<std::string>& dorinfo,
                                            std::string_view nodeText, std::string_view path);

// The DOOR32.SYS record of the file's lines, its texts as characters only (each control byte a
// "?"); a short file is run-time error 62 and a field that
// is not of its kind (a line type other than 0, 1 or 2, a number that is none, no caller name)
// run-time error 13, naming the file at path.
Door32Record ReadDoor32(const std::vector<std::string>& lines, std::string_view path);

// The 60 DOOR.SYS lines for the record: port COM0: for a local caller, else COM1:, the rate,
// 8 data bits, the node, the caller's alias (the real name when the alias is empty), the
// security level, the seconds and minutes left, GR for an emulation other than 0 (NG), and a
// screen of 24 lines.
std::vector<std::string> DoorSysFromDoor32(const Door32Record& record, bool localCaller);
