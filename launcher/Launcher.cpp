// TANGLO, the launcher: the command line, the node checks, the DORINFO conversion and the
// start of the game or the installer. It talks only to the local screen.
#include "launcher/Launcher.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/DropFiles.h"
#include "launcher/NodeWatch.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/Environment.h"
#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/PlainNames.h"
#include "platform/ProgramStart.h"
#include "platform/RunTimeText.h"
#include "platform/StopReport.h"
#include "platform/TextLines.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"
#include "platform/crossing/CrossingFiles.h"
#include "platform/crossing/GameLock.h"
#include "platform/crossing/NodeConfig.h"

namespace {

// The build passes the project's version ("8.20"), which the version file carries.
const std::string_view VersionText = "v" TANGLO_VERSION;
constexpr double NoticeSeconds = 4;
// The exit status of a run stopped with the platform's own report.
constexpr int ReportedStopStatus = 2;

// What the command line asks for, worked out by the first steps of the start-up.
struct LaunchRequest
{
    std::string LaunchArgument;
    bool DorinfoMode = false;
    std::string NodeText;
    // For a node run, the drop file that this visit's BBS wrote, as the command line spells
    // it; empty when the node's stored drop file serves.
    std::string DropFileArgument;
};

std::string TakeLaunchArgument(std::string_view commandTail);
std::string LeadingDigits(std::string_view text);
std::size_t NodeDigitsStart(std::string_view argument);
std::string NodeTextOf(std::string_view argument);
std::string DropFileArgumentOf(std::string_view argument, std::string_view commandTail);
LaunchRequest ReadCommandLine(std::string_view commandTail);
bool IsNodeRun(std::string_view argument);
void ShowLine(std::string_view text, DosColour colour);
void ShowText(std::string_view text, DosColour colour);
void StartScreen();
void FinishScreen();
void PauseForKey();
void ShowUsage();
void ShowVersion();
void ShowInstallNeeded(std::string_view nodeText);
void ReportNoticeStop(const LaunchRequest& request, const std::string& why);
int LogNodeOf(const LaunchRequest& request);
void ShowUpgrade();
void ClearNodeLocks();
[[noreturn]] void StartInstaller(std::string_view argument);
std::string VisitDropFileName(const LaunchRequest& request);
std::string FindDorinfoFile(const LaunchRequest& request, const std::string& directory);
void ConvertDorinfo(const LaunchRequest& request, const NodeConfig& config);
std::string ConvertDorinfoFile(const LaunchRequest& request, const std::string& path);
bool Door32CallerIsLocal(const Door32Record& record);
std::string ConvertDoor32(const LaunchRequest& request, const std::string& path);
std::string Door32InPlaceOf(const std::string& storedPath);
std::string PrepareDropFile(const LaunchRequest& request, const NodeConfig& config);

// Leading blanks removed, the letters a to z in upper case; trailing blanks remain.
std::string TakeLaunchArgument(std::string_view commandTail)
{
    const std::size_t start = commandTail.find_first_not_of(' ');
    return UpperCase(std::string(start == std::string_view::npos ? "" : commandTail.substr(start)));
}

// The digits that make the numeric value of the text: after leading blanks, up to the first
// character that is not a digit.
std::string LeadingDigits(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};
    }
    std::string digits;
    for (std::size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits += text[i];
    }
    return digits;
}

// Where the text that names the node begins in a "_" argument: two characters after the first
// "." of its first word, or at its second character when that word holds no "." (a drop file
// named after it may hold one).
std::size_t NodeDigitsStart(std::string_view argument)
{
    const std::size_t dot = argument.substr(0, argument.find(' ')).find('.');
    if (dot == std::string_view::npos) {
        return 1;
    }
    return std::min(dot + 2, argument.size());
}

// The node named by a "_" argument, as two or more digits; "01" for every other argument.
// Only the digits are kept, so that the node's file name can never name another path.
std::string NodeTextOf(std::string_view argument)
{
    if (!BeginsWith(argument, "_")) {
        return "01";
    }
    std::string nodeText = LeadingDigits(argument.substr(NodeDigitsStart(argument)));
    if (Val(nodeText) < 10) {
        nodeText = "0" + WithoutBlanks(Val(nodeText));
    }
    return nodeText;
}

// A second word after the node file name of a "_" argument: the drop file, spelled as the
// command tail has it (the argument itself is in capitals). It begins after the first blank
// that follows the node's digits, so that an argument whose node number comes after blanks
// keeps naming that node; trailing blanks are no part of it.
std::string DropFileArgumentOf(std::string_view argument, std::string_view commandTail)
{
    if (!BeginsWith(argument, "_")) {
        return {};
    }
    std::size_t digitsEnd = argument.find_first_not_of(' ', NodeDigitsStart(argument));
    while (digitsEnd < argument.size() && argument[digitsEnd] >= '0' &&
           argument[digitsEnd] <= '9') {
        ++digitsEnd;
    }
    const std::size_t blank = argument.find(' ', std::min(digitsEnd, argument.size()));
    if (blank == std::string_view::npos) {
        return {};
    }
    // The argument is the tail without its leading blanks, character for character.
    return Trimmed(commandTail.substr(commandTail.size() - argument.size() + blank + 1));
}

LaunchRequest ReadCommandLine(std::string_view commandTail)
{
    LaunchRequest request;
    request.LaunchArgument = TakeLaunchArgument(commandTail);
    std::string& argument = request.LaunchArgument;
    if (BeginsWith(argument, "^")) {
        request.DorinfoMode = true;
        argument[0] = '_';
    }
    request.NodeText = NodeTextOf(argument);
    request.DropFileArgument = DropFileArgumentOf(argument, commandTail);
    return request;
}

// A caller's visit on a node: everything but the empty argument and the local and installer
// forms ("/" and "*").
bool IsNodeRun(std::string_view argument)
{
    return !argument.empty() && !BeginsWith(argument, "/") && !BeginsWith(argument, "*");
}

// The node that the run's lines in the visit log name: a node run's, else none.
int LogNodeOf(const LaunchRequest& request)
{
    return IsNodeRun(request.LaunchArgument) ? static_cast<int>(Val(request.NodeText)) : 0;
}

void ShowLine(std::string_view text, DosColour colour)
{
    ShowText(text, colour);
    WriteLocal("\r\n");
}

void ShowText(std::string_view text, DosColour colour)
{
    SetLocalColour(colour, Black);
    WriteLocal(text);
}

void StartScreen()
{
    OpenConsole();
    SetTextWindow(1, 25);
}

void FinishScreen()
{
    PresentScreen();
    CloseConsole();
}

// Four seconds, or less when a key is pressed on the local keyboard; none without a screen.
void PauseForKey()
{
    if (LocalKeyboardDescriptor() < 0) {
        return;
    }
    const double deadline = SteadySeconds() + NoticeSeconds;
    for (;;) {
        const double left = deadline - SteadySeconds();
        if (left <= 0 || left > NoticeSeconds) {
            return;
        }
        if (WaitForInput(left, false) != WaitResult::Ready) {
            return;
        }
        if (!ReadLocalKey().empty() || TakeSysopKey() != SysopKey::None) {
            return;
        }
    }
}

void ShowUsage()
{
    ClearTextWindow();
    ShowLine("", BrightWhite);
    ShowLine("Invalid comand line parameters. Use -", BrightWhite);
    ShowLine("", BrightWhite);
    ShowLine("TANGLO /V           -Displays Current Version", Yellow);
    ShowLine("TANGLO /R           -Reset Node Lock Files", Yellow);
    ShowLine("TANGLO /L           -Local Mode Operation", Yellow);
    ShowLine("TANGLO /I           -Runs Installation Program", Yellow);
    ShowLine("TANGLO /I[node#]    -Runs Installation/Loads config for Node#", Yellow);
    ShowLine("TANGLO *ANY NAME    -Runs in Local Mode with any name you choose", Yellow);
    ShowLine("", Yellow);
}

void ShowVersion()
{
    ShowLine("", BrightWhite);
    ShowText("Door Name: ", Yellow);
    ShowLine("Tanglo", BrightWhite);
    ShowText("Version  : ", Yellow);
    ShowLine(VersionText, BrightWhite);
    // A sysop who asks from a script or over a pipe has no screen to read it on: the line goes
    // to standard output then.
    if (LocalKeyboardDescriptor() < 0) {
        const std::string line = "Tanglo " + std::string(VersionText) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
}

void ShowInstallNeeded(std::string_view nodeText)
{
    ClearTextWindow();
    ShowLine("", LightRed);
    ShowLine("", LightRed);
    ShowLine("                  You MUST run the Installation feature (TANGLO /I)", LightRed);
    ShowLine("", LightRed);
    ShowLine("", LightRed);
    ShowLine(nodeText, LightRed);
    PauseForKey();
}

// A stop at a notice screen: the visit log says why, and a sysop without a screen to read the
// notice on (a node run from a BBS, a script) gets it as one line on standard error, at once.
void ReportNoticeStop(const LaunchRequest& request, const std::string& why)
{
    LogEvent(LogNodeOf(request), "stop: " + why);
    if (LocalKeyboardDescriptor() < 0) {
        std::fprintf(stderr, "TANGLO: %s\n", why.c_str());
    }
}

void ShowUpgrade()
{
    ClearTextWindow();
    ShowLine("", LightRed);
    ShowLine("", LightRed);
    ShowLine("               Call Brindlecote Software for information on", LightRed);
    ShowLine("                      installing this version of Tanglo", LightRed);
    ShowLine("              See the documentation that came with this version.", BrightWhite);
    ShowLine("", BrightWhite);
    ShowLine("               or read the following files contained in this .ZIP", LightGreen);
    ShowLine("                                  README.1ST", BrightWhite);
    ShowLine("                                  UPGRADE.TXT", BrightWhite);
    PauseForKey();
}

// The sysop's /R: the game lock goes, whoever holds it, and the sysop is told.
void ClearNodeLocks()
{
    const std::optional<LockHolder> holder = ClearGameLock("");
    ShowLine("All Node Lock Files have been cleared!", LightRed);
    LogEvent(0, holder ? "game lock of " + holder->Name + " on node " + holder->Node +
                             " cleared by the sysop (TANGLO /R)"
                       : "TANGLO /R: there was no game lock to clear");
    ShowLine("", LightRed);
}

// "/I" alone runs a fresh installation; "/I" and a node number has the installer load that
// node's configuration, named in TANGLOSU.DAT exactly as typed.
[[noreturn]] void StartInstaller(std::string_view argument)
{
    if (argument == "/I") {
        if (FileExists("TANGLOSU.DAT")) {
            DeleteFile("TANGLOSU.DAT");
        }
    } else {
        const std::string_view nodeTyped = argument.substr(2);
        if (Val(nodeTyped) > 0) {
            WriteTextFile("TANGLOSU.DAT", {std::string(nodeTyped)}, FileLife::OneVisit);
        }
    }
    FinishScreen();
    StartProgram("TANGLOSU.OVL", {});
}

// The DOOR.SYS-style file that the launcher writes for a visit whose drop file it converts
// from the command line or from a DOOR32.SYS.
std::string VisitDropFileName(const LaunchRequest& request)
{
    return ConvertedDropFileName(request.NodeText);
}

// The first of the node's DORINFO file names that exists in the directory; when there is none,
// run-time error 53 naming the first.
std::string FindDorinfoFile(const LaunchRequest& request, const std::string& directory)
{
    const std::vector<std::string> names =
        DorinfoFileNames(static_cast<int>(Val(request.NodeText)), request.NodeText);
    for (const std::string& name : names) {
        if (FileExists(directory + name)) {
            return directory + name;
        }
    }
    std::string others;
    for (std::size_t i = 1; i < names.size(); ++i) {
        others += (i == 1 ? "" : (i + 1 == names.size() ? " or " : ", ")) + names[i];
    }
    RaiseRunTimeError(FileNotFound, directory + names[0],
                      "file not found" + (others.empty() ? "" : " (nor " + others + ")"));
}

// Builds the node's DOOR.SYS-style drop file from the DORINFO file that the BBS left beside it.
void ConvertDorinfo(const LaunchRequest& request, const NodeConfig& config)
{
    const std::string dorinfoPath = FindDorinfoFile(request, DirectoryPart(config.DropFilePath));
    WriteTextFile(config.DropFilePath,
                  DoorSysFromDorinfo(ReadDropFileLines(dorinfoPath), request.NodeText, dorinfoPath),
                  FileLife::OneVisit);
}

// The DORINFO file named on the command line, converted for this visit; returns the file
// written.
std::string ConvertDorinfoFile(const LaunchRequest& request, const std::string& path)
{
    const std::vector<std::string> lines =
        DoorSysFromDorinfo(ReadDropFileLines(path), request.NodeText, path);
    const std::string target = VisitDropFileName(request);
    WriteTextFile(target, lines, FileLife::OneVisit);
    return target;
}

// The line that a DOOR32.SYS names becomes the caller's line, unless TANGLO_COM1 is set, which
// always wins: 0 a local caller, 1 the node's serial port (COM1, as TANGLO_COM1 names it), 2
// the telnet socket of its handle. The socket is taken only when the handle is an open socket
// and standard input is neither a terminal nor a pipe: a BBS that relays the caller to its
// doors there does so whatever handle it writes (some write -1). The choice reaches the game
// programs as TANGLO_COM1 in their environment.
bool Door32CallerIsLocal(const Door32Record& record)
{
    if (EnvironmentValue("TANGLO_COM1")) {
        return false;
    }
    if (record.LineType == Door32LineType::Local) {
        return true;
    }
    if (record.LineType == Door32LineType::Telnet && IsInheritedSocket(record.Handle) &&
        !CallerRelayedOnStdin()) {
        SetEnvironmentValue("TANGLO_COM1", "telnet:" + DigitsText(record.Handle));
    }
    return false;
}

// A DOOR32.SYS converted for this visit; returns the drop file that the game is to be given:
// the DOOR32.SYS itself, which the game reads in its converted form and beside which a WWIV or
// VBBS node finds CHAIN.TXT. A short or malformed file stops the launcher before anything is
// written.
std::string ConvertDoor32(const LaunchRequest& request, const std::string& path)
{
    const Door32Record record = ReadDoor32(ReadDropFileLines(path), path);
    const std::vector<std::string> lines = DoorSysFromDoor32(record, Door32CallerIsLocal(record));
    WriteTextFile(VisitDropFileName(request), lines, FileLife::OneVisit);
    return path;
}

// A DOOR32.SYS where the node expects its drop file: the stored path names one, or the stored
// DOOR.SYS is missing and a DOOR32.SYS lies in its directory. Empty when there is none.
std::string Door32InPlaceOf(const std::string& storedPath)
{
    if (NamesDoor32(storedPath)) {
        return storedPath;
    }
    const std::string beside = DirectoryPart(storedPath) + "DOOR32.SYS";
    if (!FileExists(storedPath) && FileExists(beside)) {
        return beside;
    }
    return {};
}

// Makes ready the drop file that the game reads in place of the node's stored one, and returns
// it: a file on the command line (a DOOR32.SYS, or on a DORINFO node a DORINFO file, converted;
// a DOOR.SYS read once, so that a missing or unreadable one stops the launcher here), or a
// DOOR32.SYS found where the node expects its drop file. Empty when the game reads the stored
// drop file (on a DORINFO node, the one converted from the DORINFO file beside it).
std::string PrepareDropFile(const LaunchRequest& request, const NodeConfig& config)
{
    const std::string& given = request.DropFileArgument;
    if (!given.empty()) {
        if (NamesDoor32(given)) {
            return ConvertDoor32(request, given);
        }
        if (request.DorinfoMode) {
            return ConvertDorinfoFile(request, given);
        }
        ReadDropFileLines(given);
        return given;
    }
    if (request.DorinfoMode) {
        ConvertDorinfo(request, config);
        return {};
    }
    const std::string door32 = Door32InPlaceOf(config.DropFilePath);
    return door32.empty() ? std::string() : ConvertDoor32(request, door32);
}

} // namespace

int LaunchNode(const std::string& commandTail)
{
    return LogNodeOf(ReadCommandLine(commandTail));
}

int RunLauncher(const std::string& commandTail)
{
    const LaunchRequest request = ReadCommandLine(commandTail);
    const std::string& argument = request.LaunchArgument;
    if (IsNodeRun(argument)) {
        LeaveStdioToCaller();
    }
    StartScreen();

    if (argument.empty()) {
        ShowUsage();
        FinishScreen();
        return 0;
    }
    // Watching writes nothing in the game directory: a sysop of the watch group who may not
    // write there watches all the same.
    if (BeginsWith(argument, "/W")) {
        const int status = RunWatch(std::string_view(argument).substr(2));
        FinishScreen();
        return status;
    }
    // The version is only shown: asking for it leaves the game directory as it is, and works
    // where the directory cannot be written.
    if (argument == "/V") {
        ShowVersion();
        FinishScreen();
        return 0;
    }
    // Every run from here on writes in the game directory: one that this user cannot write
    // stops here, telling the sysop why and what to do.
    const std::string writeNotice = DirectoryWriteNotice(".");
    if (!writeNotice.empty()) {
        ShowStopReport(LogNodeOf(request), "TANGLO: " + writeNotice, "");
        FinishScreen();
        return ReportedStopStatus;
    }
    // Every visit and every sysop's command starts here, in the game directory: the place to
    // clear the temporaries of programs killed while they replaced a file.
    RemoveLeftoverTemporaries(".");
    WriteVersionFile("", VersionText);
    if (BeginsWith(argument, "/I")) {
        StartInstaller(argument);
    }

    if (OpenForByteAccess(GameDirFileName) == 0) {
        DeleteFile(GameDirFileName);
        ReportNoticeStop(request, "the game is not installed (no _TANGLO.PAT): run TANGLO /I");
        ShowInstallNeeded(request.NodeText);
        FinishScreen();
        return 0;
    }
    const std::string nodeFile = "_TANGLO.C" + request.NodeText;
    // Its size and its record in one reading.
    const std::string nodeRecord = ReadFileForRecords(nodeFile, NodeConfigLength);
    const NodeConfigSize size = CheckNodeConfigSize(static_cast<long>(nodeRecord.size()));
    if (size == NodeConfigSize::NotInstalled) {
        DeleteFile(nodeFile);
        ReportNoticeStop(request, "node " + request.NodeText + " is not installed (no " + nodeFile +
                                      "): run TANGLO /I");
        ShowInstallNeeded(request.NodeText);
        FinishScreen();
        return 0;
    }
    if (argument == "/R") {
        ClearNodeLocks();
        FinishScreen();
        return 0;
    }
    if (size == NodeConfigSize::OlderVersion) {
        DeleteFile(nodeFile);
        ReportNoticeStop(request, nodeFile + " is from an older version and was removed: run "
                                             "TANGLO /I");
        ShowUpgrade();
        FinishScreen();
        return 0;
    }

    std::string startParam = IsNodeRun(argument) ? nodeFile : argument;
    if (IsNodeRun(argument)) {
        // The game finds a drop file other than the node's stored one after a blank in
        // StartParam; a node file name has none.
        const std::string dropFile = PrepareDropFile(request, DecodeNodeConfig(nodeRecord));
        if (!dropFile.empty()) {
            startParam += " " + dropFile;
        }
    }
    // The values go on the command line as well: the start file is one file for every node, and
    // two nodes starting at the same moment would read each other's.
    WriteStartFile("", false, startParam);
    FinishScreen();
    if (HangupSignalled()) {
        LogEvent(LogNodeOf(request), "stop: the caller hung up before the game started");
        return 0;
    }
    StartProgram("TANGLO-M.OVL", {"0", startParam});
}
