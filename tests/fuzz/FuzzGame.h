// What the fuzz targets share: an installed game on the stand-in platform, the programs run on
// it in process one after another (as each starts the next in its place), the parts of an
// input that holds more than one file, and the finding that a target's own check reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A fault that a target found by checking what a parser gave back (a crash or a sanitizer
// report needs no such check).
struct FuzzFinding
{
    std::string What;
};

// Throws FuzzFinding when the condition does not hold.
void CheckFinding(bool holds, std::string_view what);

// The input split at each line "--8<--" (the marker and its line end are dropped, the line end
// before it stays with the part above): always count parts, the missing ones empty, the last
// one holding the rest.
std::vector<std::string> SplitInputParts(std::string_view input, std::size_t count);

// The DOS path of a file of the game directory C:\GAME\.
std::string GameFile(std::string_view name);

// Where node 1's record, in the installed game, has the BBS leave its drop files.
constexpr std::string_view DropFileDirectory = "C:\\BBS\\NODE1\\";

// Puts a file into node 1's drop-file folder, as the BBS leaves it there.
void PutDropFile(std::string_view name, std::string_view bytes);

// Everything back to an installed game after a first visit, with the clock at its start
// (01-15-1995 12:00): _TANGLO.PAT and _TANGLO.VER; node 1 on a Wildcat! board "TANGLO TEST BBS"
// of the sysop JANE SYSOP, its DOOR.SYS naming JOHN DOE (an hour left, ANSI, 24 lines) and a
// CHAIN.TXT beside it; the help and screen files of data/; the player, date and level files
// of the new game that JOHN DOE's first visit started.
void InstallFuzzGame();

// Node 1's record with another BBS type code (1 to 16, plus 100 for a FOSSIL node) and
// another drop file (in node 1's drop-file folder).
void InstallNodeRecord(int bbsTypeCode, std::string_view dropFileName);

// The lines of node 1's DOOR.SYS with the caller's name, graphics code (GR or NG) and screen
// length changed; lines end with CR LF.
std::string DoorSysBytes(std::string_view callerName, std::string_view graphicsCode = "GR",
                         std::string_view screenLength = "24");

// _TANGLO.TMP as the game hands a visit of node 1 over: the caller's name and record, an end
// of the visit an hour after the clock's start, and the graphics mode.
std::string VisitFileBytes(std::string_view callerName, int recordNumber,
                           std::string_view graphicsMode = "GR");

// Bursts of bytes that the caller types, each arriving at one wait of the door.
void TypeCallerKeys(const std::vector<std::string_view>& bursts);
// The same keys pressed one by one on the sysop's keyboard, which drives a local visit and a
// remote one alike (its keys are read before the caller's).
void PressLocalKeys(const std::vector<std::string_view>& bursts);

// A short visit of the game that goes everywhere a caller can go: the top ten, level 1's board
// (a word examined, a wrong guess), the help text, maintenance and back (for the sysop) and out.
const std::vector<std::string_view>& TouringVisitKeys();
// The door sysop's visit, for a caller the game takes for its sysop: maintenance, a word of
// level 1 replaced, the door sysop's screen, the maintenance help and back to the game.
const std::vector<std::string_view>& SysopVisitKeys();

// A visit of node 1 as a board of the BBS type (its record naming dropFileName in node 1's
// drop-file folder), with bytes put there as the file name and the keys typed; started as the
// BBS starts the door: TANGLO _TANGLO.C01, or ^TANGLO.C01 for a DORINFO board (type 16).
void VisitBoard(int bbsTypeCode, std::string_view dropFileName, std::string_view name,
                std::string_view bytes, const std::vector<std::string_view>& keys);

// Runs the program (TANGLO, TANGLO-M.OVL, TANGLO-S.OVL or TANGLOSU.OVL) with its arguments as
// its entry runs it, then each program it starts in its place; returns the exit status of the
// last one, or -1 when it waits for a key that is never pressed. A file grown beyond any size
// of the game's files afterwards is a finding.
int RunPrograms(std::string program, std::vector<std::string> arguments);
