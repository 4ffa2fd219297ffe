// The maintenance program's menu: the new game, the cleared scores, the door sysop, the word
// editor and the maintenance help.
#include "maintenance/MaintenanceMenu.h"

#include <string>
#include <string_view>

#include "door/Dialogue.h"
#include "door/DoorLog.h"
#include "door/HandOverFiles.h"
#include "door/HelpViewer.h"
#include "door/Pauses.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/StatusBar.h"
#include "gamedata/DateFile.h"
#include "gamedata/GameRun.h"
#include "gamedata/NewGame.h"
#include "maintenance/WordEditor.h"
#include "platform/RunTimeText.h"

namespace {

// Shows the sysop's menu in an endless loop: a pass redraws the screen, reads one key and runs the
// matching action, while an unknown key or a refused confirmation just brings the menu back. "Q"
// hands the visit over to another program. The actions share one GameRun, so the date record read
// before the loop is the one that the door sysop screen shows and changes, and the resets touch
// the player values in memory as well as the files.
const std::string_view HelpFile = "TANGLO-S.HLP";
const std::string_view HelpTopic = "Sysop";
constexpr int HelpPauseIndent = 26;

void LoadMaintHelp(GameRun& run);
void DrawMaintMenu(GameRun& run);
void WriteMenuItem(GameRun& run, std::string_view key, std::string_view item);
bool Confirm(GameRun& run, std::string_view question);
void ResetGame(GameRun& run);
void ResetTopTen(GameRun& run);
void EditDoorSysop(GameRun& run);
void ShowMaintHelp(GameRun& run);

void LoadMaintHelp(GameRun& run)
{
    // The order matters: the preparing step works on run.Help, so the text has to be loaded first.
    LoadHelpText(run, HelpFile);
    PrepareHelpText(run.Help);
}

void DrawMaintMenu(GameRun& run)
{
    ClearScreen(run.Output, run.Visit);
    DrawStatusLine(run);
    WriteColoured(run.Output, run.Visit, " SYSTEM MAINTENANCE ", Colour::BrightWhite);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, run.Visit.RuleLine.substr(0, 20), Colour::BrightBlue);
    WriteLine(run);
    WriteMenuItem(run, "1 - ", "Reset Game");
    WriteMenuItem(run, "2 - ", "Reset Top 10 File");
    WriteMenuItem(run, "3 - ", "Edit Door Sysop");
    WriteMenuItem(run, "4 - ", "List/Edit Words");
    WriteMenuItem(run, "H - ", "Help on Maintenance");
    WriteMenuItem(run, "Q - ", "Quit Maintenance");
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, "Enter Command: ", Colour::BrightWhite);
}

void WriteMenuItem(GameRun& run, std::string_view key, std::string_view item)
{
    WriteColoured(run.Output, run.Visit, key, Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit, item, Colour::Yellow);
    WriteLine(run);
}

// Only "Y" confirms; every other key leaves the files as they are.
bool Confirm(GameRun& run, std::string_view question)
{
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, question, Colour::BrightRed);
    SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
    return ReadKey(run, "") == "Y";
}

// Both resets take the sysop's own score with everybody else's: the hand-over back to the game
// saves the sysop's player values, which would bring the old score back.
void ResetGame(GameRun& run)
{
    StartNewGame(run);
    run.Player.Score = 0;
    LogVisitEvent(run, "sysop reset the game");
}

void ResetTopTen(GameRun& run)
{
    CreatePlayerFile(run);
    run.Player.Score = 0;
    LogVisitEvent(run, "sysop reset the top ten");
}

void EditDoorSysop(GameRun& run)
{
    ClearScreen(run.Output, run.Visit);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, "Current Door SysOp is: ", Colour::BrightCyan);
    WriteColoured(run.Output, run.Visit, run.Game.Dates.DoorSysop, Colour::BrightWhite);
    WriteLineAndBlank(run);
    WriteColoured(run.Output, run.Visit, "Enter NEW SysOp (ENTER = NONE): ", Colour::Yellow);
    // The name is shown on every board: characters only.
    const std::string answer = PrintableText(ReadLine(run, ""));
    if (!answer.empty()) {
        run.Game.Dates.DoorSysop = answer;
        WriteDateFile(run);
        LogVisitEvent(run, "new door sysop " + answer);
    }
}

void ShowMaintHelp(GameRun& run)
{
    if (run.Visit.GraphicsMode == "GR") {
        ShowHelpViewer(run, HelpTopic);
    } else {
        ListHelpFile(run, HelpTopic, HelpFile);
        PressEnter(run, HelpPauseIndent);
    }
    // Set after both forms of help, so that a listing mode left over from reading does not carry
    // into the menu.
    run.ListingMode = Listing::Nonstop;
}

} // namespace

void RunMaintenance(GameRun& run)
{
    // Read once: the help is only shown, and the menu is drawn again after every command.
    LoadMaintHelp(run);
    if (!run.Visit.LocalMode) {
        PurgeCallerInput(run.Ahead, run.Visit);
    }
    ReadDateFile(run);
    for (;;) {
        DrawMaintMenu(run);
        const std::string command = ReadKey(run, "");
        if (command == "Q") {
            HandOver(run, "TANGLO-M.OVL");
        }
        if (command == "1" && Confirm(run, "Reset Game: Are You Sure? (Y/N): ")) {
            ResetGame(run);
        } else if (command == "2" && Confirm(run, "Reset Top 10 List: Are You Sure? (Y/N): ")) {
            ResetTopTen(run);
        } else if (command == "3") {
            EditDoorSysop(run);
        } else if (command == "4") {
            RunWordEditor(run);
        } else if (command == "H") {
            ShowMaintHelp(run);
        }
    }
}
