// The installer's questions about one node.
#include "installer/NodeQuestions.h"

#include <cmath>
#include <string>
#include <string_view>

#include "installer/InstallerScreen.h"
#include "platform/RunTimeText.h"

namespace {

constexpr double LowestLockedRate = 9600;

bool HasDrive(std::string_view path);
std::string WithoutThirdComma(std::string text);
void ShowBbsTypeHelp(const InstallerRun& run);
void AskSysopName(InstallerRun& run, std::string_view which, std::string& name);
std::string LastFour(std::string_view text);

// A DOS path that begins with a drive letter and ":".
bool HasDrive(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':';
}

// A rate typed as 19,200 loses its thousands comma.
std::string WithoutThirdComma(std::string text)
{
    if (text.size() >= 3 && text[2] == ',') {
        text.erase(2, 1);
    }
    return text;
}

void ShowBbsTypeHelp(const InstallerRun& run)
{
    DrawInstallerFrame(run);
    constexpr std::string_view Lines[] = {
        "Choose the BBS Type that you run. If you",  "Do not see it listed select OTHER if your",
        "system creates a DOOR.SYS drop file or",    "select DORINFO(x).DEF if your system uses",
        "the DORINFO1.DEF, DORINFO2.DEF, Etc..    ", "When you run a BRINCO Door it will convert",
        "the DORINFO(X).DEF to a DOOR.SYS format."};
    int row = 9;
    for (const std::string_view line : Lines) {
        WriteAt(row++, 20, PlainColour, line);
    }
    WriteAt(16, 20, PromptColour, "           Press [ENTER]");
    AskLine();
}

void AskSysopName(InstallerRun& run, std::string_view which, std::string& name)
{
    DrawInstallerFrame(run);
    WriteAt(10, 23, PromptColour, "Enter SysOp's " + std::string(which) + " Name as");
    WriteAt(11, 23, PromptColour, "it is entered in your BBS");
    WriteAt(13, 23, PromptColour, "> ");
    const std::string answer = AskLine();
    if (!answer.empty()) {
        name = answer;
    }
}

std::string LastFour(std::string_view text)
{
    return std::string(text.size() > 4 ? text.substr(text.size() - 4) : text);
}

} // namespace

void AskBbsType(InstallerRun& run)
{
    constexpr std::string_view Menu[] = {
        "1) WILDCAT!           9) GAP",        "2) VBBS              10) TELEGARD",
        "3) TAG               11) TRI BBS",    "4) SYNCHRONET        12) POWER BBS",
        "5) ULTRA             13) RENEGADE",   "6) POWER BOARD       14) WWIV",
        "7) SPITFIRE          15) All Others", "8) PCBOARD           16) Use DORINFO(x).DEF"};
    while (true) {
        DrawInstallerFrame(run);
        int row = 8;
        for (const std::string_view line : Menu) {
            WriteAt(row++, 20, PlainColour, line);
        }
        WriteAt(16, 20, PromptColour, "Enter Host BBS Software [?=Help, Q=Quit]: ");
        const std::string answer = AskLine();
        if (answer == "?") {
            ShowBbsTypeHelp(run);
            continue;
        }
        const double value = Val(answer);
        if (value >= 1 && value <= DorinfoBbsType) {
            // The record holds the type as an integer; a fraction rounds as the run-time does.
            run.Answers.BbsType = static_cast<int>(std::nearbyint(value));
            run.ShowNodeLabel = true;
            return;
        }
    }
}

void AskIoMode(InstallerRun& run)
{
    while (true) {
        DrawInstallerFrame(run);
        WriteAt(9, 19, PlainColour, "All our DOORS have their own I/O routines");
        WriteAt(10, 19, PlainColour, "built in, however, if you're using one of");
        WriteAt(11, 19, PlainColour, "the Non-UART I/O Boards such as DigiBoard");
        WriteAt(12, 19, PlainColour, "or any other configuration that requires");
        WriteAt(13, 19, PlainColour, "the use of FOSSIL Drivers select [F]. Use");
        WriteAt(14, 19, PlainColour, "[I] for all other operations.");
        WriteAt(16, 26, PromptColour, "[");
        WriteAt(16, 27, PlainColour, "I");
        WriteAt(16, 28, PromptColour, "]nternal I/O or [");
        WriteAt(16, 45, PlainColour, "F");
        WriteAt(16, 46, PromptColour, "]ossil :");
        const std::string key = AskKey();
        if (key == "I") {
            run.Answers.Io = IoMode::Internal;
            return;
        }
        if (key == "F") {
            run.Answers.Io = IoMode::Fossil;
            WriteAt(16, 22, PromptColour, "Are you using a DigiBoard [Y/N]: ");
            if (AskKey() == "Y") {
                run.DigiLevel = 1;
            }
            return;
        }
    }
}

void AskDigiFossil(InstallerRun& run)
{
    DrawInstallerFrame(run);
    WriteAt(9, 19, PlainColour, "In order for to run our software on your ");
    WriteAt(10, 19, PlainColour, "system you must be using DIGIFOSSIL. This");
    WriteAt(11, 19, PlainColour, "is a Fossil Driver specifically designed ");
    WriteAt(12, 19, PlainColour, "to run Fossil Supported DOORS using the ");
    WriteAt(13, 19, PlainColour, "DigiBoard. It is available on most BBS's ");
    WriteAt(14, 19, PlainColour, "if you need to obtain it.");
    WriteAt(16, 19, PromptColour, "Are you using the DIGIFOSSIL Driver [Y/N]: ");
    if (AskKey() != "Y") {
        DrawInstallerFrame(run);
        WriteAt(11, 22, PlainColour, "You must be using DIGIFOSSIL in order");
        WriteAt(12, 22, PlainColour, "to run these DOORS with DigiBoard.");
        WriteAt(13, 28, PromptColour, "Press ENTER to continue");
        AskLine();
        QuitInstaller();
    }
    DrawInstallerFrame(run);
    WriteAt(9, 19, PlainColour, "It is recomended that you use the ");
    WriteAt(9, 53, PromptColour, "DF ON  ");
    WriteAt(10, 19, PlainColour, "before loading the DOOR and ");
    WriteAt(10, 47, PromptColour, "DF OFF ");
    WriteAt(10, 54, PlainColour, "before ");
    WriteAt(11, 19, PlainColour, "returning to the BBS. The installation   ");
    WriteAt(12, 19, PlainColour, "program will automatically insert these ");
    WriteAt(13, 19, PlainColour,
            "commands into the SAMPLE" + NumberText(run.CurrentNode) + ".BAT file that");
    WriteAt(14, 19, PlainColour, "will be used to run the DOOR.");
    WriteAt(16, 26, PromptColour, "Insert these commands [Y/N]: ");
    if (AskKey() == "Y") {
        run.DigiLevel = 2;
    }
}

void AskBbsName(InstallerRun& run)
{
    DrawInstallerFrame(run);
    WriteAt(10, 23, PromptColour, "Enter the Name of your BBS");
    WriteAt(12, 23, PromptColour, "> ");
    const std::string answer = AskLine();
    if (!answer.empty()) {
        run.Answers.BbsName = answer;
    }
}

void AskSysopNames(InstallerRun& run)
{
    AskSysopName(run, "FIRST", run.Answers.SysopFirstName);
    const bool hadNoLastName = run.Answers.SysopLastName.empty();
    AskSysopName(run, "LAST", run.Answers.SysopLastName);
    if (hadNoLastName && run.Answers.SysopLastName.empty()) {
        run.Answers.SysopLastName = std::string(1, NoLastName);
    }
}

void AskGameDir(InstallerRun& run)
{
    while (true) {
        DrawInstallerFrame(run);
        WriteAt(10, 23, PromptColour, "Enter the FULL Path where the files");
        WriteAt(11, 23, PromptColour, "for TANGLO will be located.");
        WriteAt(13, 23, PromptColour, "> ");
        run.Answers.GameDirPath = AskLine();
        if (HasDrive(run.Answers.GameDirPath)) {
            break;
        }
        ShowPathError(run);
    }
    std::string& path = run.Answers.GameDirPath;
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    run.GameDirWithSlash = path + "\\";
}

void AskDropFilePath(InstallerRun& run)
{
    const std::string askedFile = DropFileToAskAbout(run.Answers.BbsType, run.CurrentNode);
    const std::string storedFile = DropFileToStore(run.Answers.BbsType, run.CurrentNode);
    run.Answers.DropFilePath.clear();
    while (true) {
        DrawInstallerFrame(run);
        WriteAt(10, 21, PromptColour, "Enter the FULL Path where the file");
        WriteAt(11, 21, PromptColour,
                askedFile + " is located for Node #" + NumberText(run.CurrentNode));
        WriteAt(13, 16, PlainColour, "   Do Not Include Drop File Name In The Path!");
        WriteAt(15, 21, PromptColour, "> ");
        std::string answer = AskLine();
        if (LastFour(answer) == LastFour(askedFile)) {
            continue; // the answer names the file itself
        }
        if (!HasDrive(answer)) {
            ShowPathError(run);
            continue;
        }
        if (answer.back() != '\\') {
            answer += '\\';
        }
        run.Answers.DropFilePath = answer + storedFile;
        return;
    }
}

void AskMaxBaud(InstallerRun& run)
{
    run.Answers.MaxBaud.clear();
    std::string answer;
    do {
        DrawInstallerFrame(run);
        WriteAt(10, 23, PromptColour, "Enter the Maximum Baud Rate that");
        WriteAt(11, 23, PromptColour,
                "your BBS Node #" + NumberText(run.CurrentNode) + " operates at.");
        WriteAt(13, 23, PromptColour, "> ");
        answer = AskLine();
    } while (Val(answer) < 1);
    run.Answers.MaxBaud = WithoutThirdComma(answer);
    run.Answers.LockedBaud = Val(run.Answers.MaxBaud) >= LowestLockedRate ? "19200" : "NO";
    if (Val(run.Answers.LockedBaud) > 9500) {
        AskLockedBaud(run);
    }
}

void AskLockedBaud(InstallerRun& run)
{
    std::string answer;
    do {
        DrawInstallerFrame(run);
        WriteAt(8, 21, PlainColour, "The following question deals with DTE.");
        WriteAt(9, 21, PlainColour, "Communications between your Computer & ");
        WriteAt(10, 21, PlainColour, "Modem can be Locked at a rate that is");
        WriteAt(11, 21, PlainColour, "set in your BBS Configuration. You will");
        WriteAt(12, 21, PlainColour,
                "need to know this rate for Node #" + NumberText(run.CurrentNode) + " to");
        WriteAt(13, 21, PlainColour, "answer the following question.");
        WriteAt(15, 21, PromptColour, "Press [C]ontinue [Q]uit Installation: ");
        AskKey();
        DrawInstallerFrame(run);
        WriteAt(10, 21, PromptColour, "Enter the Baud Rate at which DTE is");
        WriteAt(11, 21, PromptColour,
                "locked at for Node #" + NumberText(run.CurrentNode) + " from your");
        WriteAt(12, 21, PromptColour, "BBS Configuration.");
        WriteAt(14, 21, PromptColour, "> ");
        answer = AskLine();
    } while (Val(answer) < 1);
    answer = WithoutThirdComma(answer);
    run.Answers.LockedBaud = Val(answer) >= LowestLockedRate ? answer : "NO";
}

void ShowPathError(const InstallerRun& run)
{
    DrawInstallerFrame(run);
    WriteAt(11, 22, PlainColour, "PATH MUST CONTAIN DRIVE SPECIFICATION");
    WriteAt(13, 28, PromptColour, "Press ENTER to continue");
    AskLine();
}
