// The hand-over files _TANGLO.PAT, _TANGLO.VER, _TANGLO.POS and _TANGLO.TMP: their names and
// line formats.
#include "platform/crossing/CrossingFiles.h"

#include <vector>

#include "platform/DosFiles.h"
#include "platform/FileWrites.h"
#include "platform/PlainNames.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"

const std::string_view GameDirFileName = "_TANGLO.PAT";

namespace {

const std::string_view VersionFileName = "_TANGLO.VER";
const std::string_view StartFileName = "_TANGLO.POS";
const std::string_view VisitFileName = "_TANGLO.TMP";

std::string ScoreFileText(std::int32_t score);

// The score as written to a text file, with all its digits: the run-time prints a 32-bit
// integer in full, where the 7 digits of a single-precision number would change a large score.
std::string ScoreFileText(std::int32_t score)
{
    return (score < 0 ? "" : " ") + DigitsText(score) + " ";
}

} // namespace

void WriteGameDirFile(const std::string& gameDirWithSlash)
{
    WriteTextFile(gameDirWithSlash + std::string(GameDirFileName), {gameDirWithSlash},
                  FileLife::GameData);
}

std::string ReadGameDirFile()
{
    return ReadLinesAtLeast(std::string(GameDirFileName), 1)[0];
}

void WriteVersionFile(const std::string& gameDir, std::string_view versionText)
{
    // Every start comes here, and the text changes only with the program: a rename at each
    // start would have the disk write the directory for nothing.
    const std::string path = gameDir + std::string(VersionFileName);
    const std::string bytes = JoinTextLines({std::string(versionText)});
    if (!FileHoldsBytes(path, bytes)) {
        WriteFileBytes(path, bytes, FileLife::OneVisit);
    }
}

std::string ReadVersionFile(const std::string& gameDir)
{
    return ReadLinesAtLeast(gameDir + std::string(VersionFileName), 1)[0];
}

void WriteStartFile(const std::string& gameDir, bool returning, const std::string& startParam)
{
    // Written at every start without a look at what it holds: on a network share a file that a
    // program of this machine has open a moment when another renames a file over it stays
    // behind under a hidden name (sshfs), or is moved aside first (NFS), or stops the rename
    // (SMB); nothing else opens this file, since the values go on the command line as well.
    WriteTextFile(gameDir + std::string(StartFileName), {returning ? "1" : "0", startParam},
                  FileLife::OneVisit);
}

StartValues ReadStartFile(const std::string& gameDir)
{
    const std::vector<std::string> lines =
        ReadLinesAtLeast(gameDir + std::string(StartFileName), 2);
    return {Val(FieldRead(lines[0])) > 0, FieldRead(lines[1])};
}

void WriteVisitFile(const std::string& gameDir, const HandedOverVisit& visit)
{
    WriteTextFile(gameDir + std::string(VisitFileName),
                  {visit.StartParam, "", NumberFileText(visit.VisitEndTime),
                   NumberFileText(visit.FoundRecord), ScoreFileText(visit.Score),
                   NumberFileText(visit.RecordNumber), visit.PlayerName, NumberFileText(0),
                   visit.GraphicsMode, NumberFileText(0)},
                  FileLife::OneVisit);
}

HandedOverVisit ReadVisitFile(const std::string& gameDir)
{
    const std::string path = gameDir + std::string(VisitFileName);
    const std::vector<std::string> lines = ReadLinesAtLeast(path, 10);
    HandedOverVisit visit;
    visit.StartParam = lines[0];
    visit.VisitEndTime = Val(FieldRead(lines[2]));
    visit.FoundRecord = WholeNumber(Val(FieldRead(lines[3])), path);
    visit.Score = WholeNumber(Val(FieldRead(lines[4])), path);
    visit.RecordNumber = WholeNumber(Val(FieldRead(lines[5])), path);
    // The name is taken whole: a field read would end it at a comma.
    visit.PlayerName = lines[6];
    visit.GraphicsMode = FieldRead(lines[8]);
    return visit;
}

bool NamesDoor32(std::string_view path)
{
    return UpperCase(std::string(path.substr(DirectoryPart(path).size()))) == "DOOR32.SYS";
}

std::string ConvertedDropFileName(std::string_view nodeText)
{
    return "DOOR" + std::string(nodeText) + ".SYS";
}
