// The start of every run of the game and maintenance programs: the hand-over files, the node
// configuration, the drop file, the caller's port, the colour set and the time limit.
#include "door/VisitStart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/GameLockHold.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/VisitClock.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/PlainNames.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/TextLines.h"
#include "platform/Wait.h"
#include "platform/Watch.h"
#include "platform/crossing/CrossingFiles.h"
#include "platform/crossing/NodeConfig.h"

namespace {

// Where each field of the drop file stands: its line number there.
struct DropFileLine
{
    std::size_t Number;
    std::string DropFileFields::*Field;
};

const DropFileLine DropFileLines[] = {
    {1, &DropFileFields::Port},         {2, &DropFileFields::ConnectRate},
    {3, &DropFileFields::DataBits},     {4, &DropFileFields::NodeText},
    {10, &DropFileFields::CallerName},  {18, &DropFileFields::SecondsLeft},
    {19, &DropFileFields::MinutesLeft}, {20, &DropFileFields::GraphicsCode},
    {21, &DropFileFields::ScreenLength}};

int NodeNumberOf(std::string_view text);
std::string NodeTextOfRecord(const std::string& nodeFile);
std::string JoinArguments(const std::vector<std::string>& arguments, std::size_t first);
bool IsNodeRun(const std::string& startParam);
std::string CallerNameFrom(std::string_view text);
void UseStartFile(DoorRun& run);
void UseVisitFile(DoorRun& run);
void SetUpLocalVisit(DoorRun& run, bool sysopMode);
void ReadNodeConfig(DoorRun& run);
void ReadDropFile(DoorRun& run);
std::string DropFileToRead(const VisitState& visit);
void OpenCallerPort(DoorRun& run);
[[noreturn]] void StopForUnopenedLine(DoorRun& run);
void ChooseGraphicsMode(DoorRun& run);

// The node number of the drop file as a whole number, its fraction cut off; a number beyond
// the range of one (a hostile drop file) is held at its end.
int NodeNumberOf(std::string_view text)
{
    const double value = std::trunc(Val(text));
    if (!(value > INT_MIN)) {
        return value < 0 ? INT_MIN : 0;
    }
    return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

// The node's digits as the node record's file name ends (_TANGLO.C07: "07").
std::string NodeTextOfRecord(const std::string& nodeFile)
{
    const std::size_t letter = nodeFile.find_last_of("Cc");
    return letter == std::string::npos ? std::string() : nodeFile.substr(letter + 1);
}

// The arguments from first on, joined by single blanks.
std::string JoinArguments(const std::vector<std::string>& arguments, std::size_t first)
{
    std::string joined;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        if (i > first) {
            joined += ' ';
        }
        joined += arguments[i];
    }
    return joined;
}

// A node run: StartParam is neither "/L" nor "*" and a name.
bool IsNodeRun(const std::string& startParam)
{
    return startParam != "/L" && (startParam.empty() || startParam[0] != '*');
}

// A caller's name as the door keeps it: characters only, at most the longest name.
std::string CallerNameFrom(std::string_view text)
{
    return PrintableText(text.substr(0, LongestCallerName));
}

// How this program was started, when the starter did not say so in the arguments.
void UseStartFile(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const StartValues start = ReadStartFile(visit.GameDir);
    visit.IsReturning = start.IsReturning;
    visit.StartParam = start.StartParam;
}

// The state of the visit that the previous program handed over.
void UseVisitFile(DoorRun& run)
{
    VisitState& visit = run.Visit;
    PlayerValues& player = run.Player;
    const HandedOverVisit handedOver = ReadVisitFile(visit.GameDir);
    visit.StartParam = handedOver.StartParam;
    SetHandedOverVisitEnd(visit, handedOver.VisitEndTime);
    player.FoundRecord = handedOver.FoundRecord;
    player.Score = handedOver.Score;
    player.RecordNumber = handedOver.RecordNumber;
    RunHook(run.Hooks.AfterPlayerHandedOver, run);
    player.Name = handedOver.PlayerName;
    visit.GraphicsMode = handedOver.GraphicsMode;
}

void SetUpLocalVisit(DoorRun& run, bool sysopMode)
{
    VisitState& visit = run.Visit;
    if (sysopMode) {
        visit.Drop.CallerName = "SYSOP";
        visit.CallerName = "SYSOP";
        visit.SysopName = "SYSOP";
    } else {
        visit.Drop.CallerName = CallerNameFrom(visit.StartParam.substr(1));
        visit.CallerName = visit.Drop.CallerName;
    }
    visit.LocalMode = true;
    SetCarrierWatch(0);
    visit.Drop.DataBits = "8";
    visit.ConnectText = "Local";
    visit.Drop.SecondsLeft = "9999";
    visit.BbsName = "DOS";
    visit.Drop.GraphicsCode = "GR";
    if (!visit.IsReturning) {
        visit.GraphicsMode = "GR";
    }
}

// The node's configuration record, named by StartParam. After a blank, StartParam may name the
// drop file of this visit, which the launcher took from the command line or made from another
// form; it takes the place of the record's drop-file path (a node file name has no blank).
void ReadNodeConfig(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const std::size_t blank = visit.StartParam.find(' ');
    std::string name = visit.StartParam.substr(0, blank);
    const std::string dropFile =
        blank == std::string::npos ? std::string() : visit.StartParam.substr(blank + 1);
    if (name.size() >= 2 && (name[name.size() - 2] == 'C' || name[name.size() - 2] == 'c')) {
        name.insert(name.size() - 1, "0");
    }
    visit.StartParam = blank == std::string::npos ? name : name + " " + dropFile;
    visit.RecordNode = NodeNumberOf(NodeTextOfRecord(name));
    SetLocalColour(BrightWhite, Black);
    const NodeConfig config =
        DecodeNodeConfig(ReadRecord(visit.GameDir + name, NodeConfigLength, 1));
    // The names are shown to the caller and on the local screen: characters only.
    visit.BbsName = PrintableText(config.BbsName);
    visit.DropFilePath = dropFile.empty() ? config.DropFilePath : dropFile;
    visit.LockedBaud = config.LockedBaud;
    visit.BbsType = config.BbsTypeCode;
    visit.UseFossil = 0;
    if (config.BbsTypeCode > 99) {
        visit.BbsType = config.BbsTypeCode - 100;
        visit.UseFossil = 1;
    }
    visit.SysopName = PrintableText(config.SysopFirstName + " " + config.SysopLastName);
    if (!config.SysopLastName.empty() && config.SysopLastName[0] == '\xB0') {
        visit.SysopName = PrintableText(config.SysopFirstName);
    }
}

// The BBS's drop file, and for VBBS and WWIV the caller's name from CHAIN.TXT beside it. The
// caller's name is shown to other callers and stored in the game's files: characters only, the
// same at every visit, so that the caller finds the same records each time.
void ReadDropFile(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const std::vector<std::string> lines = ReadDropFileLines(DropFileToRead(visit));
    for (const DropFileLine& line : DropFileLines) {
        if (line.Number <= lines.size()) {
            visit.Drop.*line.Field = lines[line.Number - 1];
        }
    }
    visit.Drop.CallerName = CallerNameFrom(UpperCase(visit.Drop.CallerName));
    if (visit.BbsType == 2 || visit.BbsType == 14) {
        // The BBS writes CHAIN.TXT beside its drop file, whatever that one is named.
        const std::string chainPath = DirectoryPart(visit.DropFilePath) + "CHAIN.TXT";
        visit.Drop.CallerName = CallerNameFrom(UpperCase(ReadDropFileLines(chainPath, 3)[2]));
    }
    visit.CallerName = visit.Drop.CallerName;
    visit.NodeNumber = NodeNumberOf(visit.Drop.NodeText);
}

// A DOOR32.SYS is read in the form the launcher converted it to, in the game directory; every
// other drop file as it is.
std::string DropFileToRead(const VisitState& visit)
{
    if (!NamesDoor32(visit.DropFilePath)) {
        return visit.DropFilePath;
    }
    const std::string nodeFile = visit.StartParam.substr(0, visit.StartParam.find(' '));
    return visit.GameDir + ConvertedDropFileName(NodeTextOfRecord(nodeFile));
}

void OpenCallerPort(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const std::string& portLine = visit.Drop.Port;
    if (portLine == "COM0:" || portLine == "COM0") {
        visit.ComPort = 0;
        visit.LocalMode = true;
        visit.ConnectText = "Local";
        return;
    }
    visit.ComPort = WholeNumber(Val(portLine.size() >= 4 ? portLine.substr(3, 1) : ""), "COM");
    visit.BaudRate = WholeNumber(Val(visit.Drop.ConnectRate), visit.DropFilePath);
    visit.ConnectText = PrintableText(visit.Drop.ConnectRate);
    visit.LockedBaud = UpperCase(visit.LockedBaud);
    if (visit.LockedBaud != "NO") {
        visit.BaudRate = WholeNumber(Val(visit.LockedBaud), "LockedBaud");
    }
    visit.DataBits = WholeNumber(Val(visit.Drop.DataBits.substr(0, 1)), visit.DropFilePath);
    visit.ParityCode = visit.DataBits == 7 ? 1 : 0;
    visit.FlowCode = 3;
    int status = 0;
    OpenPort(visit.ComPort, status, visit.DataBits, visit.ParityCode, 1, visit.BaudRate,
             visit.FlowCode, visit.UseFossil);
    if (status != 0) {
        StopForUnopenedLine(run);
    }
    ClearTextWindow();
    SetCarrierWatch(2);
}

// A visit without its caller's line cannot go on: the program ends at once with the reason,
// before the game lock is taken (a lock handed over with a continued visit is released).
[[noreturn]] void StopForUnopenedLine(DoorRun& run)
{
    if (run.Visit.IsReturning) {
        FindOwnGameLock(run);
        RemoveGameLock(run);
    }
    ShowStopNotice(LogNode(run), "TANGLO: cannot open " + PortOpenFailure(), "");
    throw ProgramEnd{ReportedStopStatus};
}

void ChooseGraphicsMode(DoorRun& run)
{
    VisitState& visit = run.Visit;
    if (!visit.IsReturning) {
        visit.GraphicsMode = visit.Drop.GraphicsCode;
    }
    if (visit.Drop.GraphicsCode != "NG") {
        visit.GraphicsMode = "GR";
    }
    if (visit.GraphicsMode == "GR") {
        UseAnsiColours(run.Output);
    } else if (visit.GraphicsMode == "NG") {
        UsePlainColours(run.Output);
    }
}

} // namespace

void StartVisit(DoorRun& run, const std::vector<std::string>& arguments)
{
    VisitState& visit = run.Visit;
    // The caller of a node run may be on standard I/O, which the console then leaves alone.
    if (arguments.size() >= 2 && IsNodeRun(JoinArguments(arguments, 1))) {
        LeaveStdioToCaller();
    }
    OpenConsole();
    InstallHangupSignals();
    StartVisitClock(visit);
    ClearTextWindow();

    visit.GameDir = ReadGameDirFile();
    visit.VersionText = ReadVersionFile(visit.GameDir);
    // The starter passes IsReturning and StartParam as arguments, so that nodes starting at the
    // same moment do not read each other's start file; the file serves a start without them.
    if (arguments.size() >= 2) {
        visit.IsReturning = Val(arguments[0]) > 0;
        visit.StartParam = JoinArguments(arguments, 1);
    } else {
        UseStartFile(run);
    }

    RunHook(run.Hooks.AtVisitStart, run);
    SetLocalColour(LightMagenta, Black);
    SetCarrierWatch(2);
    run.ErrorHandlerReady = true;
    visit.ProductTitle = "TANGLO";
    if (visit.IsReturning) {
        UseVisitFile(run);
    }
    SetUpVisit(run);
    if (visit.LocalMode) {
        TakeStdioForConsole();
    }
    visit.RuleLine = std::string(79, visit.GraphicsMode == "GR" ? '\xCD' : '-');
    if (!visit.LocalMode) {
        PurgeInput();
    }
    LogVisitStart(run);
    // A node's screen can be watched from any terminal (TANGLO /W), the local runs' are the
    // sysop's own.
    if (IsNodeRun(visit.StartParam)) {
        OfferWatch(visit.NodeNumber);
    }
    ChooseCallerCharset(run.Ahead, run.Output, run.Visit);
    if (visit.IsReturning) {
        FindOwnGameLock(run);
    }
}

void SetUpVisit(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const bool sysopMode = visit.StartParam == "/L";
    const bool namedLocal = !sysopMode && !visit.StartParam.empty() && visit.StartParam[0] == '*';
    double secondsLeft = 0;
    if (sysopMode || namedLocal) {
        SetUpLocalVisit(run, sysopMode);
        secondsLeft = Val(visit.Drop.SecondsLeft);
    } else {
        ReadNodeConfig(run);
        ReadDropFile(run);
        secondsLeft = DropFileSecondsLeft(visit.Drop);
        OpenCallerPort(run);
    }
    visit.CrText = "\r";
    visit.LfText = "\n";
    visit.CrLfText = "\r\n";
    visit.BellText = "\a";
    if (!visit.LocalMode) {
        SetCarrierWatch(2);
    }
    visit.LocalBackspaceText = "\x1d \x1d";
    visit.RemoteBackspaceText = "\b \b";
    if (!visit.IsReturning) {
        SetNewVisitEnd(visit, secondsLeft);
    }
    LimitHeldOutput(run.Visit, VisitNow(visit));
    ChooseGraphicsMode(run);
}
