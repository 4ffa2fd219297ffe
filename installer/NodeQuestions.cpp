// The installer's questions about one node.
#include "installer/NodeQuestions.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "installer/InstallerScreen.h"
#include "platform/RunTimeText.h"

namespace {

// Puts each question about a node on a freshly drawn frame and stores the accepted answer in the
// InstallerRun passed in. Text goes out through WriteAt and replies come back through AskLine or
// AskKey, which deliver upper case and end the program on "Q", so no question needs a way out of
// its own. Choices, paths and rates are asked again until they pass their test, while an empty
// name keeps what was stored. The order of calls matters: the drop-file question needs the BBS
// type, and AskMaxBaud itself calls AskLockedBaud when the line can be locked.
constexpr double LowestLockedRate = 9600;

// The views may point into strings built in the caller's argument list, which live only until the
// call is over, so the lines are written at once and must not be kept.
void WriteLines(int row, int column, TextColour colour,
                std::initializer_list<std::string_view> lines);
std::string AskOnFrame(const InstallerRun& run, int column,
                       std::initializer_list<std::string_view> lines,
                       std::initializer_list<std::string_view> notes = {});
void ShowNotice(const InstallerRun& run, std::initializer_list<std::string_view> lines);
bool HasDrive(std::string_view path);
std::string WithoutThirdComma(std::string text);
void ShowBbsTypeHelp(const InstallerRun& run);
void AskSysopName(InstallerRun& run, std::string_view which, std::string& name);
std::string LastFour(std::string_view text);

// Writes the lines one below the other from the row on, all at the column in the colour.
void WriteLines(int row, int column, TextColour colour,
                std::initializer_list<std::string_view> lines)
{
    for (const std::string_view line : lines) {
        WriteAt(row++, column, colour, line);
    }
}

// A question on a new frame: its lines from row 10 on at the column, below them an empty row
// and the "> " prompt, then the notes in white from row 15 on; returns the line typed at the
// prompt.
std::string AskOnFrame(const InstallerRun& run, int column,
                       std::initializer_list<std::string_view> lines,
                       std::initializer_list<std::string_view> notes)
{
    DrawInstallerFrame(run);
    WriteLines(10, column, PromptColour, lines);
    WriteLines(15, column, PlainColour, notes);
    // The prompt row follows the number of lines: two lines fill rows 10 and 11 and put "> " on
    // row 13, three put it on row 14. A fourth would push it onto row 15, where the notes start.
    // The prompt is written last because AskLine echoes from wherever the cursor was left.
    WriteAt(10 + static_cast<int>(lines.size()) + 1, column, PromptColour, "> ");
    return AskLine();
}

// A notice on a new frame from row 11 on, "Press ENTER to continue" on row 13, and the Enter.
void ShowNotice(const InstallerRun& run, std::initializer_list<std::string_view> lines)
{
    // Rows 11 and 12 are free for the notice, so it can hold two lines at most. What is typed
    // before Enter is dropped, except that "Q" still ends the installer inside AskLine.
    DrawInstallerFrame(run);
    WriteLines(11, 22, PlainColour, lines);
    WriteAt(13, 28, PromptColour, "Press ENTER to continue");
    AskLine();
}

// A DOS path that begins with a drive letter and ":".
bool HasDrive(std::string_view path)
{
    // The size test comes first, so an empty or one-character answer is refused without touching
    // path[1]. Callers rely on this: a path that passes has at least two characters.
    return path.size() >= 2 && path[1] == ':';
}

// A rate typed as 19,200 loses its thousands comma.
std::string WithoutThirdComma(std::string text)
{
    // Only a comma at index 2 is taken out, which is where a five-digit rate has it: "19,200"
    // becomes "19200", and "2400" passes unchanged.
    if (text.size() >= 3 && text[2] == ',') {
        text.erase(2, 1);
    }
    return text;
}

void ShowBbsTypeHelp(const InstallerRun& run)
{
    DrawInstallerFrame(run);
    // Seven lines from row 9 end on row 15, which leaves row 16, the last one inside the frame,
    // for the prompt. The help covers the menu, so AskBbsType draws its frame again afterwards.
    WriteLines(
        9, 20, PlainColour,
        {"Choose the BBS Type that you run. If you", "Do not see it listed select OTHER if your",
         "system creates a DOOR.SYS drop file or", "select DORINFO(x).DEF if your system uses",
         "the DORINFO1.DEF, DORINFO2.DEF, Etc..    ", "When you run a BRINCO Door it will convert",
         "the DORINFO(X).DEF to a DOOR.SYS format."});
    WriteAt(16, 20, PromptColour, "           Press [ENTER]");
    AskLine();
}

// The name is a reference into the run's answers, so a typed name is stored directly and an empty
// answer leaves the earlier one in place.
void AskSysopName(InstallerRun& run, std::string_view which, std::string& name)
{
    const std::string answer = AskOnFrame(
        run, 23, {"Enter SysOp's " + std::string(which) + " Name as", "it is entered in your BBS"});
    if (!answer.empty()) {
        name = answer;
    }
}

std::string LastFour(std::string_view text)
{
    // A text of four characters or fewer comes back whole; without the test the unsigned
    // subtraction would wrap round. "DOOR.SYS" gives ".SYS".
    return std::string(text.size() > 4 ? text.substr(text.size() - 4) : text);
}

} // namespace

void AskBbsType(InstallerRun& run)
{
    while (true) {
        DrawInstallerFrame(run);
        WriteLines(8, 20, PlainColour,
                   {"1) WILDCAT!           9) GAP", "2) VBBS              10) TELEGARD",
                    "3) TAG               11) TRI BBS", "4) SYNCHRONET        12) POWER BBS",
                    "5) ULTRA             13) RENEGADE", "6) POWER BOARD       14) WWIV",
                    "7) SPITFIRE          15) All Others",
                    "8) PCBOARD           16) Use DORINFO(x).DEF"});
        WriteAt(16, 20, PromptColour, "Enter Host BBS Software [?=Help, Q=Quit]: ");
        const std::string answer = AskLine();
        if (answer == "?") {
            ShowBbsTypeHelp(run);
            continue;
        }
        const double value = Val(answer);
        // The range is tested before rounding, so 0.9 and 16.4 are refused although they would
        // round to 1 and 16. What passes still rounds to a type within the range: in the default
        // rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 15.5 becomes 16. Any
        // other answer draws the menu again.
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
        WriteLines(9, 19, PlainColour,
                   {"All our DOORS have their own I/O routines",
                    "built in, however, if you're using one of",
                    "the Non-UART I/O Boards such as DigiBoard",
                    "or any other configuration that requires",
                    "the use of FOSSIL Drivers select [F]. Use", "[I] for all other operations."});
        // A caller on telnet or a pseudo-terminal needs no driver and no DigiBoard.
        WriteAt(15, 19, PlainColour, "For a telnet or pty node answer [I].");
        // WriteAt takes one colour per call, so the prompt is laid down in pieces whose columns
        // must join up: "]nternal I/O or [" is 17 characters from column 28, which puts the "F" at
        // 45. A change of wording has to move the columns after it. The last piece leaves the
        // cursor where AskKey echoes.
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
            // This prompt fills columns 22 to 54 and so covers the old one, which began at column
            // 26, together with the key echoed at 54. That is why the frame is not drawn again.
            WriteAt(16, 22, PromptColour, "Are you using a DigiBoard [Y/N]: ");
            // Any key but "Y" counts as no and leaves DigiLevel as it was.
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
    WriteLines(
        9, 19, PlainColour,
        {"In order for to run our software on your ", "system you must be using DIGIFOSSIL. This",
         "is a Fossil Driver specifically designed ", "to run Fossil Supported DOORS using the ",
         "DigiBoard. It is available on most BBS's ", "if you need to obtain it."});
    WriteAt(16, 19, PromptColour, "Are you using the DIGIFOSSIL Driver [Y/N]: ");
    // QuitInstaller leaves by throwing, so the second frame is reached only after a "Y". The
    // notice waits for Enter first, since quitting clears the screen.
    if (AskKey() != "Y") {
        ShowNotice(run,
                   {"You must be using DIGIFOSSIL in order", "to run these DOORS with DigiBoard."});
        QuitInstaller();
    }
    DrawInstallerFrame(run);
    // Each piece starts where the one before ends: 34 characters from column 19 lead to column 53,
    // and on the next row 28 characters lead to column 47.
    WriteAt(9, 19, PlainColour, "It is recomended that you use the ");
    WriteAt(9, 53, PromptColour, "DF ON  ");
    WriteAt(10, 19, PlainColour, "before loading the DOOR and ");
    WriteAt(10, 47, PromptColour, "DF OFF ");
    WriteAt(10, 54, PlainColour, "before ");
    WriteLines(11, 19, PlainColour,
               {"returning to the BBS. The installation   ",
                "program will automatically insert these ",
                "commands into the SAMPLE" + DigitsText(run.CurrentNode) + ".BAT file that",
                "will be used to run the DOOR."});
    WriteAt(16, 26, PromptColour, "Insert these commands [Y/N]: ");
    if (AskKey() == "Y") {
        // SampleBatchLines tests for exactly 2 before it adds the DF commands; any other key here
        // leaves them out.
        run.DigiLevel = 2;
    }
}

void AskBbsName(InstallerRun& run)
{
    // The name arrives in upper case and its length is not checked here; EncodeNodeConfig cuts it
    // to the 30 characters of its field.
    const std::string answer = AskOnFrame(run, 23, {"Enter the Name of your BBS"});
    if (!answer.empty()) {
        run.Answers.BbsName = answer;
    }
}

void AskSysopNames(InstallerRun& run)
{
    AskSysopName(run, "FIRST", run.Answers.SysopFirstName);
    const bool hadNoLastName = run.Answers.SysopLastName.empty();
    AskSysopName(run, "LAST", run.Answers.SysopLastName);
    // An empty answer never clears a name, so the marker is stored only when there was no last
    // name before and none was typed. On a later pass the marker itself counts as a stored name,
    // and an empty answer keeps it.
    if (hadNoLastName && run.Answers.SysopLastName.empty()) {
        run.Answers.SysopLastName = std::string(1, NoLastName);
    }
}

void AskGameDir(InstallerRun& run)
{
    while (true) {
        run.Answers.GameDirPath = AskOnFrame(
            run, 23, {"Enter the FULL Path where the files", "for TANGLO will be located."});
        if (HasDrive(run.Answers.GameDirPath)) {
            break;
        }
        ShowPathError(run);
    }
    // Both forms of the directory come from the same answer: "C:\TANGLO\" is stored as "C:\TANGLO"
    // with "C:\TANGLO\" beside it, and "C:\" as "C:" with "C:\". SampleBatchLines and
    // WriteSampleBatch count on the form without the backslash.
    std::string& path = run.Answers.GameDirPath;
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    run.GameDirWithSlash = path + "\\";
}

void AskDropFilePath(InstallerRun& run)
{
    // The name shown in the question and the name appended to the path are looked up separately,
    // since they may differ. Both depend on the BBS type and node number, which must be set by
    // now.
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
        // Comparing just the endings catches a full file name: with DOOR.SYS asked about,
        // "C:\BBS\DOOR.SYS" ends in ".SYS" and the question comes back without a notice.
        if (LastFour(answer) == LastFour(askedFile)) {
            continue; // the answer names the file itself
        }
        if (!HasDrive(answer)) {
            ShowPathError(run);
            continue;
        }
        // HasDrive has ruled out an empty answer, so back() is valid. "C:\BBS" gains its backslash
        // here, and the file name can then be appended directly.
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
        // The rates set up a serial port only; 2400 spares a telnet or pty node the question
        // of the locked rate.
        answer = AskOnFrame(
            run, 23,
            {"Enter the Maximum Baud Rate that",
             "your BBS Node #" + NumberText(run.CurrentNode) + " operates at."},
            {"Telnet or pty node: answer 2400, the", "rates only set up a serial port."});
    } while (Val(answer) < 1);
    run.Answers.MaxBaud = WithoutThirdComma(answer);
    // This value is provisional and decides whether the locked rate is asked for. A maximum of
    // 14400 gives "19200", which passes the test below, and AskLockedBaud then replaces it; 2400
    // gives "NO", which stands as the final answer.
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
        WriteLines(
            8, 21, PlainColour,
            {"The following question deals with DTE.", "Communications between your Computer & ",
             "Modem can be Locked at a rate that is", "set in your BBS Configuration. You will",
             "need to know this rate for Node #" + NumberText(run.CurrentNode) + " to",
             "answer the following question."});
        WriteAt(15, 21, PromptColour, "Press [C]ontinue [Q]uit Installation: ");
        // The key is not looked at: AskKey ends the installer on "Q", and any other key goes on to
        // the rate. This page is inside the loop, so a rate below 1 brings the explanation back as
        // well.
        AskKey();
        answer = AskOnFrame(run, 21,
                            {"Enter the Baud Rate at which DTE is",
                             "locked at for Node #" + NumberText(run.CurrentNode) + " from your",
                             "BBS Configuration."});
    } while (Val(answer) < 1);
    answer = WithoutThirdComma(answer);
    // The typed text is stored rather than its number, so the comma has to be gone first: "19,200"
    // is kept as "19200", while "2400" turns into "NO".
    run.Answers.LockedBaud = Val(answer) >= LowestLockedRate ? answer : "NO";
}

void ShowPathError(const InstallerRun& run)
{
    // Returns after Enter without changing the run; the caller's loop then asks for the path
    // again.
    ShowNotice(run, {"PATH MUST CONTAIN DRIVE SPECIFICATION"});
}
