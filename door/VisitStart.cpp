// The start of every run of the game and maintenance programs: the hand-over files, the node
// configuration, the drop file, the caller's port, the colour set and the time limit.
#include "door/VisitStart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "door/CallerInput.h"
#include "door/CallerOutput.h"
#include "door/CallerTerminal.h"
#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/HandOverFiles.h"
#include "door/StatusLine.h"
#include "installer/NodeConfig.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

namespace {

constexpr std::size_t DropLineCount = 80;
constexpr double LongestVisit = 9600;
constexpr double SecondsPerDay = 86400;

std::vector<std::string> ReadLinesAtLeast(const std::string& path, std::size_t count);
std::int32_t WholeNumber(double value, std::string_view what);
int NodeNumberOf(std::string_view text);
std::string JoinArguments(const std::vector<std::string>& arguments, std::size_t first);
bool IsNodeRun(const std::string& startParam);
double NoFurtherBackThanADay(double visitEndTime, double now);
void ReadStartFile(DoorRun& run);
void ReadVisitFile(DoorRun& run);
void SetUpLocalVisit(DoorRun& run, bool sysopMode);
void ReadNodeConfig(DoorRun& run);
void ReadDropFile(DoorRun& run);
void FixUpTimeLines(VisitState& visit);
void OpenCallerPort(DoorRun& run);
[[noreturn]] void StopForUnopenedLine(DoorRun& run);
void ComputeVisitEndTime(VisitState& visit);
void ChooseGraphicsMode(DoorRun& run);

// The lines of a text file, of which at least count must be there (else: input past end).
std::vector<std::string> ReadLinesAtLeast(const std::string& path, std::size_t count)
{
    std::vector<std::string> lines = ReadTextLines(path);
    if (lines.size() < count) {
        RaiseRunTimeError(62, path, "input past end of file");
    }
    return lines;
}

// A number held in a 32-bit integer, rounded as the run-time rounds; too large a value is the
// run-time's overflow error.
std::int32_t WholeNumber(double value, std::string_view what)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) {
        RaiseRunTimeError(6, what, "overflow");
    }
    return static_cast<std::int32_t>(rounded);
}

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

// An end of the visit further back than a day counts as a day back: the time is up either way,
// and the minutes left stay within what the status line can count.
double NoFurtherBackThanADay(double visitEndTime, double now)
{
    return std::max(visitEndTime, now - SecondsPerDay);
}

// _TANGLO.POS: how this program was started, when the starter did not say so in the arguments.
void ReadStartFile(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const std::string path = visit.GameDir + "_TANGLO.POS";
    const std::vector<std::string> lines = ReadLinesAtLeast(path, 2);
    visit.IsReturning = Val(FieldRead(lines[0])) > 0;
    visit.StartParam = FieldRead(lines[1]);
}

// _TANGLO.TMP: the state of the visit that the previous program handed over.
void ReadVisitFile(DoorRun& run)
{
    VisitState& visit = run.Visit;
    PlayerValues& player = run.Player;
    const std::string path = visit.GameDir + "_TANGLO.TMP";
    const std::vector<std::string> lines = ReadLinesAtLeast(path, 10);
    visit.StartParam = lines[0];
    visit.VisitEndTime = Val(FieldRead(lines[2]));
    player.FoundRecord = WholeNumber(Val(FieldRead(lines[3])), path);
    player.Score = WholeNumber(Val(FieldRead(lines[4])), path);
    player.RecordNumber = WholeNumber(Val(FieldRead(lines[5])), path);
    RunHook(run.Hooks.AfterPlayerHandedOver, run);
    // The name is taken whole: a field read would end it at a comma.
    player.Name = lines[6];
    visit.GraphicsMode = FieldRead(lines[8]);
    // The end is a time of day of the wall clock as the previous program handed over; a file
    // that counts from the midnight of an earlier program's start (as older versions wrote it)
    // has its end more than a day ahead of today's clock after a midnight.
    // The days are taken off in one step, by the remainder: a corrupt, huge value must neither
    // keep the start busy nor, rounded, land far from today.
    const double now = TimeOfDay();
    const double excess = visit.VisitEndTime - now - SecondsPerDay / 2;
    if (excess > 0) {
        const double intoDay = std::fmod(excess, SecondsPerDay);
        visit.VisitEndTime = now + SecondsPerDay / 2 + (intoDay > 0 ? intoDay - SecondsPerDay : 0);
    }
    visit.VisitEndTime = NoFurtherBackThanADay(visit.VisitEndTime, now);
    // From the wall clock's time of day to this program's clock, which counts on steadily.
    visit.VisitEndTime += VisitNow(visit) - now;
}

void SetUpLocalVisit(DoorRun& run, bool sysopMode)
{
    VisitState& visit = run.Visit;
    if (sysopMode) {
        visit.DropLine[10] = "SYSOP";
        visit.CallerName = "SYSOP";
        visit.SysopName = "SYSOP";
    } else {
        visit.DropLine[10] = PrintableText(visit.StartParam.substr(1));
        visit.CallerName = visit.DropLine[10];
    }
    visit.LocalMode = true;
    SetCarrierWatch(0);
    visit.DropLine[3] = "8";
    visit.ConnectText = "Local";
    visit.DropLine[18] = "9999";
    visit.BbsName = "DOS";
    visit.DropLine[20] = "GR";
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
    const std::vector<std::string> lines = ReadTextLines(visit.DropFilePath);
    for (std::size_t i = 0; i < lines.size() && i < DropLineCount; ++i) {
        visit.DropLine[i + 1] = lines[i];
    }
    visit.DropLine[10] = PrintableText(UpperCase(visit.DropLine[10]));
    if (visit.BbsType == 2 || visit.BbsType == 14) {
        const std::string& dropPath = visit.DropFilePath;
        const std::string chainPath =
            dropPath.substr(0, dropPath.size() < 8 ? 0 : dropPath.size() - 8) + "CHAIN.TXT";
        visit.DropLine[10] = PrintableText(UpperCase(ReadLinesAtLeast(chainPath, 3)[2]));
    }
    visit.CallerName = visit.DropLine[10];
    visit.NodeNumber = NodeNumberOf(visit.DropLine[4]);
}

// Seconds left (line 18) as the door counts them: 999 minutes where the BBS gives no usable
// figure.
void FixUpTimeLines(VisitState& visit)
{
    const double minutesLeft = Val(visit.DropLine[19]);
    if (minutesLeft > 999) {
        visit.DropLine[18] = "59940";
    }
    if (visit.DropLine[18].size() < 3 || minutesLeft < 2) {
        visit.DropLine[18] = "59940";
    }
}

void OpenCallerPort(DoorRun& run)
{
    VisitState& visit = run.Visit;
    const std::string& portLine = visit.DropLine[1];
    if (portLine == "COM0:" || portLine == "COM0") {
        visit.ComPort = 0;
        visit.LocalMode = true;
        visit.ConnectText = "Local";
        return;
    }
    visit.ComPort = WholeNumber(Val(portLine.size() >= 4 ? portLine.substr(3, 1) : ""), "COM");
    visit.BaudRate = WholeNumber(Val(visit.DropLine[2]), visit.DropFilePath);
    visit.ConnectText = PrintableText(visit.DropLine[2]);
    visit.LockedBaud = UpperCase(visit.LockedBaud);
    if (visit.LockedBaud != "NO") {
        visit.BaudRate = WholeNumber(Val(visit.LockedBaud), "LockedBaud");
    }
    visit.DataBits = WholeNumber(Val(visit.DropLine[3].substr(0, 1)), visit.DropFilePath);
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
    ShowStopNotice("TANGLO: cannot open " + PortOpenFailure(), "");
    throw ProgramEnd{ReportedStopStatus};
}

void ComputeVisitEndTime(VisitState& visit)
{
    if (visit.IsReturning) {
        return;
    }
    const double now = VisitNow(visit);
    const double secondsLeft = Val(visit.DropLine[18]);
    visit.VisitEndTime = NoFurtherBackThanADay(now + secondsLeft - 1, now);
    if (secondsLeft > LongestVisit) {
        visit.VisitEndTime = now + LongestVisit;
    }
}

void ChooseGraphicsMode(DoorRun& run)
{
    VisitState& visit = run.Visit;
    if (!visit.IsReturning) {
        visit.GraphicsMode = visit.DropLine[20];
    }
    if (visit.DropLine[20] != "NG") {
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

    visit.GameDir = ReadLinesAtLeast("_TANGLO.PAT", 1)[0];
    visit.VersionText = ReadLinesAtLeast(visit.GameDir + "_TANGLO.VER", 1)[0];
    // The starter passes IsReturning and StartParam as arguments, so that nodes starting at the
    // same moment do not read each other's _TANGLO.POS; the file serves a start without them.
    if (arguments.size() >= 2) {
        visit.IsReturning = Val(arguments[0]) > 0;
        visit.StartParam = JoinArguments(arguments, 1);
    } else {
        ReadStartFile(run);
    }

    RunHook(run.Hooks.AtVisitStart, run);
    SetLocalColour(LightMagenta, Black);
    SetCarrierWatch(2);
    run.ErrorHandlerReady = true;
    visit.ProductTitle = "TANGLO";
    if (visit.IsReturning) {
        ReadVisitFile(run);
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
    if (sysopMode || namedLocal) {
        SetUpLocalVisit(run, sysopMode);
    } else {
        ReadNodeConfig(run);
        ReadDropFile(run);
        FixUpTimeLines(visit);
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
    ComputeVisitEndTime(visit);
    LimitHeldOutput(run.Visit, VisitNow(visit));
    ChooseGraphicsMode(run);
}
