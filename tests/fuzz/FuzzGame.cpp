// What the fuzz targets share: an installed game on the stand-in platform, the programs run on
// it in process one after another, the parts of an input and the target's own findings.
#include "tests/fuzz/FuzzGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "door/DoorEntry.h"
#include "door/HandOverFiles.h"
#include "game/MainMenu.h"
#include "gamedata/GameRun.h"
#include "gamedata/GameWork.h"
#include "installer/InstallerDialogue.h"
#include "installer/InstallerRun.h"
#include "launcher/Launcher.h"
#include "maintenance/MaintenanceMenu.h"
#include "platform/Failures.h"
#include "platform/TextLines.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/fake/FakePlatform.h"
#include "tests/unit/door/CommandLine.h"
#include "tests/unit/platform/crossing/SampleNode.h"

namespace {

using FileSet = std::vector<std::pair<std::string, std::string>>;

// It divides an input only where it begins a line; the same bytes further along a line stay
// ordinary content.
constexpr std::string_view PartMarker = "--8<--";
// A chain of hand-overs longer than this is not followed further.
constexpr int MostPrograms = 8;
// Far more than any file of the game holds (the player file has 8,700 bytes): a file this
// large has grown without bound.
constexpr std::size_t LargestFile = 1 << 20;
// InstalledFiles reads each of these from TANGLO_DATA_DIR when the first target installs the game,
// so the folder must still be there when the test or fuzzer runs.
const char* const DataFiles[] = {"TANGLO.HLP", "TANGLO-S.HLP", "TANGLO.TGR",
                                 "TANGLO.TNG", "TANGLO.MGR",   "TANGLO.MNG"};

std::string ReadDataFile(const std::string& name);
NodeConfig NodeOneConfig();
std::string ChainTxtBytes();
const FileSet& InstalledFiles();
void EnterGame(GameRun& run);
void EnterMaintenance(GameRun& run);
int RunDoor(const std::string& program, const std::vector<std::string>& arguments,
            void (*continueVisit)(GameRun& run));
int RunOneProgram(const std::string& program, const std::vector<std::string>& arguments);
int RunChain(std::string program, std::vector<std::string> arguments);
void CheckFileSizes();

// A help or screen file as the installation copies it from data/.
std::string ReadDataFile(const std::string& name)
{
    const std::string path = std::string(TANGLO_DATA_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A missing file is a broken set-up and no fault of the input, so the process ends here
        // instead of throwing a FuzzFinding that would be charged to that input.
        std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The record both for the installed game and for InstallNodeRecord, which changes only the BBS
// type code and the drop file path on top of it. A field set here therefore holds for every board.
NodeConfig NodeOneConfig()
{
    NodeConfig config = SampleNode();
    config.BbsName = "TANGLO TEST BBS";
    config.SysopFirstName = "JANE";
    config.DropFilePath = std::string(DropFileDirectory) + "DOOR.SYS";
    config.MaxBaud = "19200";
    return config;
}

// A WWIV CHAIN.TXT for JOHN DOE; the door takes the real name on line 3.
std::string ChainTxtBytes()
{
    return JoinTextLines({"1",
                          "JOHNNY",
                          "John Doe",
                          "",
                          "32",
                          "M",
                          "0.00",
                          "05/30/26",
                          "80",
                          "24",
                          "255",
                          "0",
                          "0",
                          "1",
                          "1",
                          "3600.00",
                          "C:\\WWIV\\GFILES\\",
                          "C:\\WWIV\\DATA\\",
                          "053026.LOG",
                          "19200",
                          "1",
                          "TANGLO TEST BBS",
                          "JANE SYSOP",
                          "0",
                          "0",
                          "0",
                          "0",
                          "0",
                          "0",
                          "8N1",
                          "1"});
}

// The files of the installed game, made once: the installation's own files, then the new game
// that a first visit starts.
const FileSet& InstalledFiles()
{
    // The static is filled on the first call and shared by all later inputs. Nothing in this
    // lambda may call InstallFuzzGame or InstalledFiles, directly or through RunPrograms, because
    // that would enter the initialisation a second time while it is still going on. The lambda
    // leaves its visit's state on the platform, so callers reset it afterwards.
    static const FileSet files = [] {
        fake::ResetPlatform();
        fake::PutFile(GameFile("_TANGLO.PAT"), "C:\\GAME\\\r\n");
        fake::PutFile(GameFile("_TANGLO.VER"), "v8.20\r\n");
        fake::PutFile(GameFile("_TANGLO.C01"), EncodeNodeConfig(NodeOneConfig()));
        PutDropFile("DOOR.SYS", DoorSysBytes("JOHN DOE"));
        PutDropFile("CHAIN.TXT", ChainTxtBytes());
        for (const char* name : DataFiles) {
            fake::PutFile(GameFile(name), ReadDataFile(name));
        }
        TypeCallerKeys({"Q"});
        // This starts the game program itself, without the launcher, and the single Q is all the
        // caller types.
        const int status = RunPrograms("TANGLO-M.OVL", {"0", "_TANGLO.C01"});
        // A visit left waiting for a key gives -1 and so counts as failed too. Without this check
        // every target would run on a half-made game and its results would mean nothing.
        if (status != 0 || !fake::GetFile(GameFile("_TANGLO.PLA")) ||
            fake::GetFile(GameFile("_TANGLO.XYZ"))) {
            std::fprintf(stderr, "fuzz: the first visit did not start a game (status %d)\n",
                         status);
            std::abort();
        }
        FileSet made;
        // Every file present after the visit is taken, whether it was put above or written by the
        // program, so a new file that the game makes on its first visit needs no entry here.
        for (const std::string& name : fake::FileNames()) {
            made.emplace_back(name, *fake::GetFile(name));
        }
        return made;
    }();
    return files;
}

// The continuation that RunDoor gets for TANGLO-M.OVL. The lock is checked before the game runs;
// the continuation for maintenance has no such check.
void EnterGame(GameRun& run)
{
    CheckGameLock(run);
    RunGame(run);
}

void EnterMaintenance(GameRun& run)
{
    RunMaintenance(run);
}

// Each program gets a GameRun of its own, so nothing held in it passes to the next program of a
// chain. The callback refers to that local object and must not be used after this function
// returns.
int RunDoor(const std::string& program, const std::vector<std::string>& arguments,
            void (*continueVisit)(GameRun& run))
{
    // The program's name goes first, as in argv: TANGLO-M.OVL with 0 and _TANGLO.C01 makes three
    // words.
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    GameRun run;
    RegisterGameWork(run);
    return RunDoorCommandLine(std::move(words), run, [&run, continueVisit] { continueVisit(run); });
}

// One program as its entry runs it; a program that starts another throws fake::ProgramStarted.
int RunOneProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // Names are compared exactly, with case and without a folder. The two door programs return
    // before the try block below, so their exceptions are not turned into an exit status here.
    if (program == "TANGLO-M.OVL") {
        return RunDoor(program, arguments, EnterGame);
    }
    if (program == "TANGLO-S.OVL") {
        return RunDoor(program, arguments, EnterMaintenance);
    }
    // The launcher and the installer end through ProgramEnd, and report a run-time error with
    // one line and exit status 2.
    try {
        if (program == "TANGLO") {
            std::string tail;
            for (const std::string& argument : arguments) {
                // The launcher takes one string, not a list: the arguments are joined with a space
                // between them and none in front, so A and B become "A B".
                tail += (tail.empty() ? "" : " ") + argument;
            }
            return RunLauncher(tail);
        }
        if (program == "TANGLOSU.OVL") {
            return RunInstaller();
        }
    } catch (const ProgramEnd& end) {
        return end.ExitStatus;
    } catch (const RunTimeError&) {
        return 2;
    }
    // This always throws, so the return after it only completes the function. A finding is right
    // here because the name may come from a program that the input led astray.
    CheckFinding(false, "started a program that does not exist: " + program);
    return -1;
}

// Starting a program in place of the running one is played as an exception: it unwinds the old
// program completely, then the loop runs the new one. A FuzzFinding is not caught and goes on to
// the target's caller.
int RunChain(std::string program, std::vector<std::string> arguments)
{
    for (int started = 0; started < MostPrograms; ++started) {
        try {
            return RunOneProgram(program, arguments);
        } catch (const fake::ProgramStarted& next) {
            // Both values are replaced together, as the next turn must not run the new program
            // with the old one's arguments.
            program = next.Program;
            arguments = next.Arguments;
        } catch (const fake::InputExhausted&) {
            return -1;
        }
    }
    // Reached when the eighth program asks for a ninth, which is not started. The result is the
    // same -1 as for a visit that waits for a key, so a caller cannot tell the two apart.
    return -1;
}

// Whatever the input, no file may grow without bound (on a real disk it would fill the disk).
void CheckFileSizes()
{
    for (const std::string& name : fake::FileNames()) {
        const std::size_t size = fake::GetFile(name)->size();
        // A file of exactly 1,048,576 bytes still passes; one byte more is a finding.
        CheckFinding(size <= LargestFile, name + " grew to " + std::to_string(size) + " bytes");
    }
}

} // namespace

void CheckFinding(bool holds, std::string_view what)
{
    if (!holds) {
        // The text is copied into the finding, since the view often points to a temporary string
        // that is gone by the time the exception is caught.
        throw FuzzFinding{std::string(what)};
    }
}

std::vector<std::string> SplitInputParts(std::string_view input, std::size_t count)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Stops at count - 1 parts, so further markers stay as plain text in the last part. With a
    // count of 2, "A", LF, "--8<--", LF, "B" gives "A" with its LF, and "B".
    while (parts.size() + 1 < count) {
        std::size_t at = start;
        // Finds the next marker at the start of the input or right after an LF. In "X--8<--" the
        // match at 1 follows an X, so the search goes on from 2. A marker at 0 makes an empty
        // first part.
        for (;; ++at) {
            at = input.find(PartMarker, at);
            if (at == std::string_view::npos || at == 0 || input[at - 1] == '\n') {
                break;
            }
        }
        if (at == std::string_view::npos) {
            break;
        }
        parts.emplace_back(input.substr(start, at - start));
        start = at + PartMarker.size();
        // CR LF, a lone LF and a lone CR are each dropped after the marker, so seeds may use
        // either line end.
        if (start < input.size() && input[start] == '\r') {
            ++start;
        }
        if (start < input.size() && input[start] == '\n') {
            ++start;
        }
    }
    // When the marker ends the input, start equals its size and this part is empty. The resize
    // then adds the empty parts still wanting.
    parts.emplace_back(input.substr(std::min(start, input.size())));
    parts.resize(count);
    return parts;
}

std::string GameFile(std::string_view name)
{
    return "C:\\GAME\\" + std::string(name);
}

void InstallFuzzGame()
{
    // Fetched before the reset: on the first call this runs a whole visit, and the reset then
    // clears the keys, clock and files it left behind.
    const FileSet& files = InstalledFiles();
    fake::ResetPlatform();
    for (const auto& [name, bytes] : files) {
        fake::PutFile(name, bytes);
    }
}

void PutDropFile(std::string_view name, std::string_view bytes)
{
    fake::PutFile(std::string(DropFileDirectory) + std::string(name), bytes);
}

// Call it after InstallFuzzGame, which puts the usual record back.
void InstallNodeRecord(int bbsTypeCode, std::string_view dropFileName)
{
    NodeConfig config = NodeOneConfig();
    // The record holds 16 bits. FuzzDoorSys clamps its code to -32768 to 32767 beforehand, so the
    // cast keeps the value.
    config.BbsTypeCode = static_cast<std::int16_t>(bbsTypeCode);
    config.DropFilePath = std::string(DropFileDirectory) + std::string(dropFileName);
    fake::PutFile(GameFile("_TANGLO.C01"), EncodeNodeConfig(config));
}

std::string DoorSysBytes(std::string_view callerName, std::string_view graphicsCode,
                         std::string_view screenLength)
{
    return JoinTextLines({"COM1:",
                          "19200",
                          "8",
                          "1",
                          "19200",
                          "Y",
                          "Y",
                          "Y",
                          "Y",
                          std::string(callerName),
                          "SPRINGFIELD, IL",
                          "555-555-0100",
                          "555-555-0199",
                          "SECRET",
                          "30",
                          "12",
                          "01-14-1995",
                          "3600",
                          "60",
                          std::string(graphicsCode),
                          std::string(screenLength),
                          "Y",
                          "1,2,3",
                          "1",
                          "12-31-1999",
                          "42",
                          "Z",
                          "0",
                          "0",
                          "0",
                          "9999",
                          "01-01-1990",
                          "C:\\BBS\\MAIN\\",
                          "C:\\BBS\\GEN\\",
                          "JANE SYSOP",
                          "JOHNNY",
                          "00:00",
                          "Y",
                          "Y",
                          "Y",
                          "7",
                          "0",
                          "01-14-1995",
                          "10:00",
                          "09:00",
                          "9999",
                          "0",
                          "0",
                          "0",
                          "NONE",
                          "0",
                          "0"});
}

std::string VisitFileBytes(std::string_view callerName, int recordNumber,
                           std::string_view graphicsMode)
{
    // Numbers stand between spaces, so record 3 is written " 3 ", and it appears on two lines. The
    // 46800 is 13:00 in seconds after midnight: 13 times 3600.
    const std::string record = " " + std::to_string(recordNumber) + " ";
    return JoinTextLines({"_TANGLO.C01", "", " 46800 ", record, " 0 ", record,
                          std::string(callerName), " 0 ", std::string(graphicsMode), " 0 "});
}

void TypeCallerKeys(const std::vector<std::string_view>& bursts)
{
    for (const std::string_view burst : bursts) {
        fake::TypeCallerBytes(burst);
    }
}

void PressLocalKeys(const std::vector<std::string_view>& bursts)
{
    for (const std::string_view burst : bursts) {
        // The bounds of the bursts are lost here: "E1" with its CR becomes three key presses.
        for (const char key : burst) {
            fake::PressLocalKey(std::string(1, key));
        }
    }
}

const std::vector<std::string_view>& TouringVisitKeys()
{
    // The order matters, since each key answers the screen that the one before it led to.
    // FuzzDoorSys cuts the list from its end: a count of 3 types V, CR and 1, and then the caller
    // is quiet. The views point to literals, so copies of the list stay valid.
    static const std::vector<std::string_view> keys = {"V",       "\r",  "1", "E1\r", "\r", "S2\r",
                                                       "WRONG\r", "Q\r", "I", "N",    "L",  "P",
                                                       "X",       "S",   "Q", "Q"};
    return keys;
}

const std::vector<std::string_view>& SysopVisitKeys()
{
    // As in the touring visit, a burst taken out or added shifts the meaning of all that follow.
    static const std::vector<std::string_view> keys = {"S", "4", "1",  "1\r", "ABCDEF\r", "Y", "N",
                                                       "Q", "3", "\r", "H",   "X",        "Q", "Q"};
    return keys;
}

void VisitBoard(int bbsTypeCode, std::string_view dropFileName, std::string_view name,
                std::string_view bytes, const std::vector<std::string_view>& keys)
{
    // The install comes first because it resets the platform and would wipe the record, the drop
    // file and the typed keys. The record's drop file and the file put here may differ:
    // FuzzDorinfo names DOOR01.SYS in the record but supplies DORINFO1.DEF.
    InstallFuzzGame();
    InstallNodeRecord(bbsTypeCode, dropFileName);
    PutDropFile(name, bytes);
    TypeCallerKeys(keys);
    // Only the argument's first character changes; the record itself is stored as _TANGLO.C01 for
    // both. The exit status is ignored, as a program may rightly refuse a bad drop file.
    RunPrograms("TANGLO", {bbsTypeCode == DorinfoBbsType ? "^TANGLO.C01" : "_TANGLO.C01"});
}

int RunPrograms(std::string program, std::vector<std::string> arguments)
{
    const int status = RunChain(std::move(program), std::move(arguments));
    // Runs after a chain that was cut short too, since a visit left waiting may already have
    // written its files.
    CheckFileSizes();
    return status;
}
