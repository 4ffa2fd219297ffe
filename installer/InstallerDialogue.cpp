// The installer's dialogue: start, main menu, installation kind, new nodes, the edit screen and
// saving.
#include "installer/InstallerDialogue.h"

#include <algorithm>
#include <string>

#include "installer/InstallerScreen.h"
#include "installer/NodeQuestions.h"
#include "installer/SampleBatch.h"
#include "platform/Console.h"
#include "platform/DosFiles.h"
#include "platform/RunTimeText.h"
#include "platform/crossing/CrossingFiles.h"

namespace {

constexpr const char* PresetFileName = "TANGLOSU.DAT";
constexpr double NoticeSeconds = 2;

enum class EditOutcome
{
    Saved,
    Aborted
};

void OpenPresetNode(InstallerRun& run);
void RunMainMenu(InstallerRun& run);
[[noreturn]] void RunInstallationKind(InstallerRun& run);
void InstallNewNodes(InstallerRun& run);
void EditExistingNodes(InstallerRun& run);
bool AskNodeNumber(int row, int column, std::string_view prompt, int lowest, int& node);
void ResetAnswers(InstallerRun& run);
EditOutcome EditNode(InstallerRun& run);
void DrawEditScreen(const InstallerRun& run);
void WriteEditItem(int row, int column, std::string_view label, std::string_view caption,
                   std::string_view value);
void SaveCurrentNode(InstallerRun& run);
void FinishFreshNode(InstallerRun& run);

// The launcher's node to edit, from TANGLOSU.DAT (read once and deleted).
void OpenPresetNode(InstallerRun& run)
{
    if (!FileExists(PresetFileName)) {
        return;
    }
    if (FileLength(PresetFileName) == 0) {
        DeleteFile(PresetFileName);
        return;
    }
    const std::vector<std::string> lines = ReadTextLines(PresetFileName);
    const std::string field = lines.empty() ? "" : FieldRead(lines.front());
    DeleteFile(PresetFileName);
    const double value = Val(field);
    run.LastNode = 0;
    NodeConfig config;
    if (IsNodeNumber(value, 1) && LoadNodeConfig(static_cast<int>(value), config)) {
        run.CurrentNode = static_cast<int>(value);
        run.Answers = AnswersFromNodeConfig(config);
        if (EditNode(run) == EditOutcome::Saved) {
            FinishFreshNode(run);
        }
        RunInstallationKind(run);
    }
    DrawInstallerFrame(run);
    WriteAt(12, 30, NoticeColour, " - File Not Found! - ");
    PauseSeconds(NoticeSeconds);
}

void RunMainMenu(InstallerRun& run)
{
    while (true) {
        DrawInstallerFrame(run);
        WriteAt(8, 18, PlainColour, "Thank You for Choosing BRINCO On-Line Doors!");
        WriteAt(16, 16, PromptColour, "Select [I]nstall or [Q]uit: ");
        if (AskKey() == "I") {
            return;
        }
    }
}

void RunInstallationKind(InstallerRun& run)
{
    while (true) {
        run.EditMode = false;
        run.ShowNodeLabel = false;
        DrawInstallerFrame(run);
        WriteAt(9, 24, PromptColour, "Multi-Line Installation? [Y/N]: ");
        if (AskKey() != "Y") {
            run.CurrentNode = 1;
            run.LastNode = 1;
            InstallNewNodes(run);
            continue;
        }
        WriteAt(10, 24, PromptColour, "Edit Existing Node(s) [Y/N]: ");
        if (AskKey() == "Y") {
            run.EditMode = true;
            EditExistingNodes(run);
            continue;
        }
        int first = 0;
        while (!AskNodeNumber(11, 24, "Enter Beginning Nodes# [1-99]:      ", 1, first)) {
        }
        const std::string endingPrompt = "Enter Ending Nodes# [" + NumberText(first) + "-99]: ";
        int last = 0;
        while (!AskNodeNumber(12, 24, endingPrompt + "    ", first, last)) {
        }
        run.CurrentNode = first;
        run.LastNode = last;
        InstallNewNodes(run);
    }
}

// The prompt at row, column, the answer typed at column 55 for the beginning node and right
// behind the prompt text otherwise; true when it is a node number from lowest to 99.
bool AskNodeNumber(int row, int column, std::string_view prompt, int lowest, int& node)
{
    WriteAt(row, column, PromptColour, prompt);
    const std::string_view text = prompt.substr(0, prompt.find_last_not_of(' ') + 2);
    MoveLocalCursor(row, column + static_cast<int>(text.size()));
    const double value = Val(AskLine());
    if (!IsNodeNumber(value, lowest)) {
        return false;
    }
    node = static_cast<int>(value);
    return true;
}

// A single node or the first of a range: every question, then the edit screen; the next nodes
// of the range are asked only their drop-file path and rates.
void InstallNewNodes(InstallerRun& run)
{
    ResetAnswers(run);
    AskBbsType(run);
    AskIoMode(run);
    if (run.DigiLevel == 1) {
        AskDigiFossil(run);
    }
    AskBbsName(run);
    AskSysopNames(run);
    AskGameDir(run);
    AskDropFilePath(run);
    AskMaxBaud(run);
    while (EditNode(run) == EditOutcome::Saved) {
        FinishFreshNode(run);
        AskDropFilePath(run);
        AskMaxBaud(run);
    }
}

// Opens existing nodes one after the other until a number is out of range, a node is missing
// or the sysop aborts. The first node is asked below the two questions that led here; after a
// save the question comes in a fresh frame.
void EditExistingNodes(InstallerRun& run)
{
    for (bool belowQuestions = true;; belowQuestions = false) {
        if (!belowQuestions) {
            DrawInstallerFrame(run);
        }
        WriteAt(11, 24, PromptColour, "Enter Node# to Edit [1-99]: ");
        const double value = Val(AskLine());
        if (!IsNodeNumber(value, 1)) {
            return;
        }
        NodeConfig config;
        if (!LoadNodeConfig(static_cast<int>(value), config)) {
            WriteAt(12, 30, NoticeColour, " File Not Found! ");
            PauseSeconds(NoticeSeconds);
            return;
        }
        run.CurrentNode = static_cast<int>(value);
        run.Answers = AnswersFromNodeConfig(config);
        if (EditNode(run) == EditOutcome::Aborted) {
            return;
        }
    }
}

void ResetAnswers(InstallerRun& run)
{
    run.Answers = InstallAnswers{};
    run.DigiLevel = 0;
}

EditOutcome EditNode(InstallerRun& run)
{
    while (true) {
        run.ShowNodeLabel = true;
        DrawEditScreen(run);
        const std::string key = AskKey();
        if (key == "1") {
            AskBbsName(run);
        } else if (key == "2") {
            const int oldType = run.Answers.BbsType;
            AskBbsType(run);
            if (run.Answers.BbsType != oldType) {
                AskDropFilePath(run);
            }
        } else if (key == "3") {
            AskSysopNames(run);
        } else if (key == "4") {
            AskDropFilePath(run);
        } else if (key == "5") {
            AskGameDir(run);
        } else if (key == "8") {
            AskMaxBaud(run);
        } else if (key == "9") {
            AskIoMode(run);
            if (run.DigiLevel == 1) {
                AskDigiFossil(run);
            }
        } else if (key == "S") {
            SaveCurrentNode(run);
            return EditOutcome::Saved;
        } else if (key == "A") {
            return EditOutcome::Aborted;
        }
        // "6" and "7" name the bulletin paths, which this door does not use.
    }
}

void DrawEditScreen(const InstallerRun& run)
{
    const InstallAnswers& answers = run.Answers;
    DrawInstallerFrame(run);
    std::string sysop = answers.SysopFirstName;
    if (answers.SysopLastName != std::string(1, NoLastName)) {
        sysop += " " + answers.SysopLastName;
    }
    WriteEditItem(8, 17, "1) ", "BBS  : ", answers.BbsName);
    WriteEditItem(9, 17, "2) ", "Type : ", BbsTypeName(answers.BbsType));
    WriteEditItem(10, 17, "3) ", "Sysop: ", sysop);
    WriteEditItem(11, 17, "4) ", "Path1: ", answers.DropFilePath);
    WriteEditItem(12, 17, "5) ", "Path2: ", answers.GameDirPath);
    WriteEditItem(13, 17, "6) ", "Path3: ", "Not Available For This Door");
    WriteEditItem(14, 17, "7) ", "Path4: ", "Not Available For This Door");
    WriteEditItem(15, 17, "8) ", "Baud : ", answers.MaxBaud);
    WriteEditItem(15, 34, "9) ", "I/O: ", answers.Io == IoMode::Fossil ? "Fossil" : "Internal");
    if (answers.LockedBaud != "NO") {
        WriteEditItem(15, 53, "", "DTE: ", answers.LockedBaud);
    }
    WriteAt(16, 17, PromptColour, "Enter 1-9 to Edit, S=Save, A=Abort: ");
}

// Label in black, caption in yellow and value in white, one after the other. A value longer
// than the room left in the frame (a drop file's path of up to 75 characters, a sysop's two
// names) is cut at the frame's right side, which stays whole.
void WriteEditItem(int row, int column, std::string_view label, std::string_view caption,
                   std::string_view value)
{
    WriteAt(row, column, LabelColour, label);
    SetLocalColour(PromptColour.Fore, PromptColour.Back);
    WriteLocal(caption);
    SetLocalColour(PlainColour.Fore, PlainColour.Back);
    const int valueColumn = column + static_cast<int>(label.size() + caption.size());
    const int room = std::max(FrameInsideRight + 1 - valueColumn, 0);
    WriteLocal(value.substr(0, static_cast<std::size_t>(room)));
}

void SaveCurrentNode(InstallerRun& run)
{
    DrawInstallerFrame(run);
    WriteAt(11, 25, PlainColour, "Installing Configuration File");
    PauseSeconds(NoticeSeconds);
    SaveNodeConfig(run.CurrentNode, NodeConfigFromAnswers(run.Answers));
    run.GameDirWithSlash = run.Answers.GameDirPath + "\\";
}

// After a fresh node is saved: its sample batch file, then the next node of the range, or at
// the end of the range the game-directory file and the end of the installer.
void FinishFreshNode(InstallerRun& run)
{
    WriteSampleBatch(run);
    ++run.CurrentNode;
    if (run.CurrentNode <= run.LastNode) {
        return;
    }
    WriteGameDirFile(run.GameDirWithSlash);
    QuitInstaller();
}

} // namespace

int RunInstaller()
{
    InstallerRun run;
    DrawInstallerBackground();
    OpenPresetNode(run);
    RunMainMenu(run);
    RunInstallationKind(run);
}
