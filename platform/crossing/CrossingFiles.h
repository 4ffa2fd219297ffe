// The small text files that carry a run from one program to the next in the game directory:
// the game directory itself (_TANGLO.PAT), the version (_TANGLO.VER), how a program was started
// (_TANGLO.POS) and the state of a running visit (_TANGLO.TMP). Every program that writes or
// reads one of them does it here. gameDir is the game directory ending in "\", or empty for the
// current directory (the launcher and the installer run in the game directory).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// _TANGLO.PAT, opened by its bare name: it is how the door programs find the game directory.
extern const std::string_view GameDirFileName;

// Writes _TANGLO.PAT into the game directory, holding the directory itself.
void WriteGameDirFile(const std::string& gameDirWithSlash);
// The game directory from _TANGLO.PAT in the current directory.
std::string ReadGameDirFile();

// Writes the version text ("v8.20") to _TANGLO.VER, unless the file holds it already.
void WriteVersionFile(const std::string& gameDir, std::string_view versionText);
// The version text of _TANGLO.VER.
std::string ReadVersionFile(const std::string& gameDir);

// How a program was started: a new visit or one continued after a hand-over, and StartParam.
struct StartValues
{
    bool IsReturning = false; // the first line's number above 0: a continued visit
    std::string StartParam;
};

// Writes _TANGLO.POS: "1" for a continued visit, else "0", and StartParam.
void WriteStartFile(const std::string& gameDir, bool returning, const std::string& startParam);
StartValues ReadStartFile(const std::string& gameDir);

// The state of a running visit that a program hands over to the next.
struct HandedOverVisit
{
    std::string StartParam;
    double VisitEndTime = 0; // a time of day of the wall clock, which may pass 86400
    std::int32_t FoundRecord = 0;
    std::int32_t Score = 0;
    std::int32_t RecordNumber = 0;
    std::string PlayerName;
    std::string GraphicsMode;
};

// Writes _TANGLO.TMP's ten lines.
void WriteVisitFile(const std::string& gameDir, const HandedOverVisit& visit);
// Reads _TANGLO.TMP; a number too large for its record is the run-time's overflow on the file.
HandedOverVisit ReadVisitFile(const std::string& gameDir);

// Whether the path's file name is DOOR32.SYS (in any case). The game reads such a drop file in
// the form the launcher converted it to.
bool NamesDoor32(std::string_view path);
// The DOOR.SYS-style file that the launcher writes in the game directory for a visit on the node
// (nodeText as the node file's name ends: "03") whose drop file it converts: DOOR<node>.SYS, one
// for each node, so that the files of the BBS stay as the BBS wrote them.
std::string ConvertedDropFileName(std::string_view nodeText);
