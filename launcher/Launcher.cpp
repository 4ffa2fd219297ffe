// TANGLO, the launcher: the command line, the node checks, the DORINFO conversion and the
// start of the game or the installer. It talks only to the local screen.
#include "launcher/Launcher.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "installer/NodeConfig.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/ProgramStart.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"

namespace {

const std::string_view VersionText = "v8.20";
constexpr std::size_t DoorSysLineCount = 60;
constexpr std::size_t DorinfoLineCount = 12;
constexpr double NoticeSeconds = 4;

enum LocalColour
{
    LightGreen = 10,
    LightRed = 12,
    Yellow = 14,
    BrightWhite = 15
};

// What the command line asks for, worked out by the first steps of the start-up.
struct LaunchRequest
{
    std::string LaunchArgument;
    bool DorinfoMode = false;
    std::string NodeText;
};

// The DOOR.SYS-style lines under construction, numbered 1 to 60 (entry 0 unused).
using DoorSysLines = std::array<std::string, DoorSysLineCount + 1>;

std::string TakeLaunchArgument(std::string_view commandTail);
std::string LeadingDigits(std::string_view text);
std::string NodeTextOf(std::string_view argument);
LaunchRequest ReadCommandLine(std::string_view commandTail);
bool BeginsWith(std::string_view text, std::string_view start);
std::string WithoutBlanks(double value);
std::string NodeNumberText(std::string_view nodeText);
void ShowLine(std::string_view text, int colour);
void ShowText(std::string_view text, int colour);
void StartScreen();
void FinishScreen();
void PauseForKey();
void ShowUsage();
void ShowVersion();
void ShowInstallNeeded(std::string_view nodeText);
void ShowUpgrade();
void ClearGameLock();
[[noreturn]] void StartInstaller(std::string_view argument);
std::string DirectoryPart(std::string_view path);
void FillRateLines(DoorSysLines& lines, const std::string& rateLine);
void ConvertDorinfo(const LaunchRequest& request, const NodeConfig& config);

// Leading blanks removed, the letters a to z in upper case; trailing blanks remain.
std::string TakeLaunchArgument(std::string_view commandTail)
{
    const std::size_t start = commandTail.find_first_not_of(' ');
    std::string argument(start == std::string_view::npos ? "" : commandTail.substr(start));
    for (char& c : argument) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return argument;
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

// The node named by a "_" argument, as two or more digits; "01" for every other argument.
// Only the digits are kept, so that the node's file name can never name another path.
std::string NodeTextOf(std::string_view argument)
{
    if (!BeginsWith(argument, "_")) {
        return "01";
    }
    std::string_view named = argument.substr(1);
    const std::size_t dot = argument.find('.');
    if (dot != std::string_view::npos) {
        named = dot + 2 <= argument.size() ? argument.substr(dot + 2) : std::string_view();
    }
    std::string nodeText = LeadingDigits(named);
    if (Val(nodeText) < 10) {
        nodeText = "0" + WithoutBlanks(Val(nodeText));
    }
    return nodeText;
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
    return request;
}

bool BeginsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// A number in the run-time's text form without its leading blank.
std::string WithoutBlanks(double value)
{
    std::string text = NumberText(value);
    if (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
    }
    return text;
}

// The node number without blanks or leading zeros, taken from its digits.
std::string NodeNumberText(std::string_view nodeText)
{
    const std::size_t first = nodeText.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(nodeText.substr(first));
}

void ShowLine(std::string_view text, int colour)
{
    ShowText(text, colour);
    WriteLocal("\r\n");
}

void ShowText(std::string_view text, int colour)
{
    SetLocalColour(colour, 0);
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

// Four seconds, or less when a key is pressed on the local keyboard.
void PauseForKey()
{
    const double deadline = TimeOfDay() + NoticeSeconds;
    for (;;) {
        const double left = deadline - TimeOfDay();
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

// The lock file is written before it is deleted, so that the delete never meets a missing file.
void ClearGameLock()
{
    WriteTextFile("_TANGLO.XYZ", {"ZZZZZ"});
    DeleteFile("_TANGLO.XYZ");
    ShowLine("All Node Lock Files have been cleared!", LightRed);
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
            WriteTextFile("TANGLOSU.DAT", {std::string(nodeTyped)});
        }
    }
    FinishScreen();
    StartProgram("TANGLOSU.OVL", {});
}

// Everything up to and including the last separator; a bare file name lies in the current
// directory.
std::string DirectoryPart(std::string_view path)
{
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

// The DORINFO rate line, such as "2400 BAUD,N,8,1": the port of a local caller, the connect
// rate and the data bits.
void FillRateLines(DoorSysLines& lines, const std::string& rateLine)
{
    if (BeginsWith(rateLine, "0")) {
        lines[1] = "COM0:";
    }
    const std::string lastFive = rateLine.substr(rateLine.size() < 5 ? 0 : rateLine.size() - 5);
    lines[3] = lastFive.size() >= 3 ? lastFive.substr(2, 1) : "";
    const std::size_t rateEnd = rateLine.find_first_of("Bb,");
    if (rateEnd != std::string::npos) {
        lines[2] = WithoutBlanks(Val(rateLine.substr(0, rateEnd)));
    }
}

// Builds the node's DOOR.SYS-style drop file from the DORINFO file that the BBS left beside it.
void ConvertDorinfo(const LaunchRequest& request, const NodeConfig& config)
{
    DoorSysLines lines{};
    lines[21] = "24";
    lines[4] = NodeNumberText(request.NodeText);

    const std::string dorinfoPath =
        DirectoryPart(config.DropFilePath) + "DORINFO" + request.NodeText.back() + ".DEF";
    const std::vector<std::string> dorinfo = ReadTextLines(dorinfoPath);
    if (dorinfo.size() < DorinfoLineCount) {
        RaiseRunTimeError(62, dorinfoPath, "input past end of file");
    }
    lines[14] = dorinfo[0];
    lines[35] = dorinfo[1];
    lines[1] = dorinfo[3];
    if (lines[1].empty() || lines[1].back() != ':') {
        lines[1] += ':';
    }
    FillRateLines(lines, dorinfo[4]);
    lines[10] = dorinfo[6];
    if (!dorinfo[7].empty()) {
        lines[10] += " " + dorinfo[7];
    }
    lines[11] = dorinfo[8];
    lines[20] = Val(dorinfo[9]) > 0 ? "GR" : "NG";
    lines[15] = dorinfo[10];
    lines[19] = dorinfo[11];
    // The seconds are taken at the run-time's precision of 7 significant digits, so that a
    // fraction of a minute such as 0.35 gives its 21 seconds rather than 20.999999...
    lines[18] = WithoutBlanks(std::floor(Val(NumberText(Val(dorinfo[11]) * 60))));

    WriteTextFile(config.DropFilePath, std::vector<std::string>(lines.begin() + 1, lines.end()));
}

} // namespace

int RunLauncher(const std::string& commandTail)
{
    const LaunchRequest request = ReadCommandLine(commandTail);
    const std::string& argument = request.LaunchArgument;
    StartScreen();

    if (argument.empty()) {
        ShowUsage();
        FinishScreen();
        return 0;
    }
    WriteTextFile("_TANGLO.VER", {std::string(VersionText)});
    if (argument == "/V") {
        ShowVersion();
        FinishScreen();
        return 0;
    }
    if (BeginsWith(argument, "/I")) {
        StartInstaller(argument);
    }

    if (OpenForByteAccess("_TANGLO.PAT") == 0) {
        DeleteFile("_TANGLO.PAT");
        ShowInstallNeeded(request.NodeText);
        FinishScreen();
        return 0;
    }
    const std::string nodeFile = "_TANGLO.C" + request.NodeText;
    const NodeConfigSize size = CheckNodeConfigSize(OpenForByteAccess(nodeFile));
    if (size == NodeConfigSize::NotInstalled) {
        DeleteFile(nodeFile);
        ShowInstallNeeded(request.NodeText);
        FinishScreen();
        return 0;
    }
    if (argument == "/R") {
        ClearGameLock();
        FinishScreen();
        return 0;
    }
    if (size == NodeConfigSize::OlderVersion) {
        DeleteFile(nodeFile);
        ShowUpgrade();
        FinishScreen();
        return 0;
    }

    const bool localRun = BeginsWith(argument, "/") || BeginsWith(argument, "*");
    const std::string startParam = localRun ? argument : nodeFile;
    if (request.DorinfoMode) {
        NodeConfig config;
        LoadNodeConfigFile(nodeFile, config);
        ConvertDorinfo(request, config);
    }
    // The values go on the command line as well: _TANGLO.POS is one file for every node, and
    // two nodes starting at the same moment would read each other's.
    WriteTextFile("_TANGLO.POS", {"0", startParam});
    FinishScreen();
    StartProgram("TANGLO-M.OVL", {"0", startParam});
}
