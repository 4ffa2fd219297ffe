// The game's entry after the lock check, the main menu and the choice of a level.
#include "game/MainMenu.h"

#include <string>

#include "door/Dialogue.h"
#include "door/DoorEvents.h"
#include "door/DoorExits.h"
#include "door/HandOverFiles.h"
#include "door/HelpViewer.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/CallerTerminal.h"
#include "door/terminal/StatusBar.h"
#include "game/GameBoard.h"
#include "game/TopTen.h"
#include "gamedata/DateFile.h"
#include "gamedata/GameRun.h"
#include "gamedata/LevelFiles.h"
#include "gamedata/NewGame.h"
#include "gamedata/PlayerFile.h"
#include "platform/RunTimeText.h"

namespace {

// Takes a caller from the loaded help text to the menu, and from there to a level, the score
// screen, the help, the maintenance program or the way out. RunGame ends in MainMenu, whose loop
// has no exit of its own; PlayLevel and the other screens come back to it. The date file is read
// before the menu opens, because the sysop test compares the caller with the door sysop named
// there.
constexpr const char* HelpFileName = "TANGLO.HLP";

void ShowMenuScreens(GameRun& run);
void ShowCorruptLevel(GameRun& run, int level);

// The sysop entry is drawn by the same test that MainMenu applies to the key, so what is offered
// and what is accepted stay in step.
void ShowMenuScreens(GameRun& run)
{
    const std::string& graphicsCode = run.Visit.Drop.GraphicsCode;
    ClearScreen(run.Output, run.Visit);
    ShowScreenFile(run, "TANGLO.T" + graphicsCode);
    WriteLine(run);
    ShowScreenFile(run, "TANGLO.M" + graphicsCode);
    WriteColoured(run.Output, run.Visit, std::string(10, ' '), Colour::BrightWhite);
    if (CallerIsSysop(run)) {
        WriteColoured(run.Output, run.Visit, "  [", Colour::BrightGreen);
        WriteColoured(run.Output, run.Visit, "S", Colour::BrightWhite);
        WriteColoured(run.Output, run.Visit, "] ", Colour::BrightGreen);
        WriteColoured(run.Output, run.Visit, "Sysop Maint", Colour::Yellow);
    }
    WriteColoured(run.Output, run.Visit, "> ", Colour::BrightRed);
    SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
}

void ShowCorruptLevel(GameRun& run, int level)
{
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, "\n>> ", Colour::BrightWhite);
    WriteColoured(run.Output, run.Visit,
                  run.Visit.ProductTitle + " Level " + DigitsText(level) +
                      " Data File Corrupted or Not Installed....",
                  Colour::BrightRed);
    WriteColoured(run.Output, run.Visit, "NOTIFY SYSOP!", Colour::Yellow);
    WriteColoured(run.Output, run.Visit, " <<", Colour::BrightWhite);
    // Gives the caller time to read the notice, since the menu clears the screen on return.
    WaitSeconds(run, 5);
    WriteLine(run);
}

} // namespace

bool CallerIsSysop(const GameRun& run)
{
    const std::string& caller = run.Visit.CallerName;
    // A drop file that names nobody must not open the maintenance program, even while the
    // game has no door sysop.
    if (caller.empty()) {
        return false;
    }
    // The match is exact, letter case and spaces included. DoorSysop stays empty until the date
    // file is read, so before that only the BBS sysop's name can match.
    return caller == run.Game.Dates.DoorSysop || caller == run.Visit.SysopName;
}

void RunGame(GameRun& run)
{
    LoadHelpText(run, HelpFileName);
    PrepareHelpText(run.Help);
    if (!run.Visit.LocalMode) {
        PurgeCallerInput(run.Ahead, run.Visit);
    }
    // MainMenu does not return, so the lines below this block serve only a visit that is not a
    // returning one.
    if (run.Visit.IsReturning) {
        ReadDateFile(run);
        FindPlayer(run);
        MainMenu(run);
    }
    DrawStatusLine(run);
    ClearScreen(run.Output, run.Visit);
    // Must precede FindPlayer and ReadDateFile: it may rename or create the very player and date
    // files they read.
    StartNewGameIfNeeded(run);
    WriteLine(run);
    WriteLine(run);
    WriteColoured(run.Output, run.Visit, "Loading Game Stats...", Colour::BrightWhite);
    FindPlayer(run);
    ReadDateFile(run);
    MainMenu(run);
}

void MainMenu(GameRun& run)
{
    for (;;) {
        // Clearing the mark makes SaveLevelIfChanged do nothing, so a changed board must be
        // written before control gets back here.
        run.Game.LevelChanged = false;
        DrawStatusLine(run);
        ShowMenuScreens(run);
        const std::string key = ReadKey(run, "");
        // The key can be typed even when the entry is not shown, so the right to it is tested
        // again. A key that matches no branch just redraws the menu.
        if (key == "S" && CallerIsSysop(run)) {
            HandOver(run, "TANGLO-S.OVL");
        } else if (key == "I") {
            if (run.Visit.GraphicsMode == "GR") {
                ShowHelpViewer(run, "Main");
            } else {
                ListHelpFile(run, "Main", HelpFileName);
            }
        } else if (key == "1" || key == "2" || key == "3") {
            // The test above lets through only "1", "2" and "3", so the subtraction gives the
            // level itself: '3' - '0' is 3.
            PlayLevel(run, key[0] - '0');
        } else if (key == "V") {
            ShowTopTen(run);
        } else if (key == "Q") {
            LeaveDoor(run);
        }
    }
}

void PlayLevel(GameRun& run, int level)
{
    // The board hands back the level asked for next, so that switching levels does not nest.
    while (level != 0) {
        // SaveLevelIfChanged writes the board to the file of this level. When the check below
        // fails, the board still holds its former words, so nothing may be saved until a later
        // read succeeds.
        run.Game.CurrentLevel = level;
        ClearScreen(run.Output, run.Visit);
        // Tested before reading, because ReadLevelFile raises a run-time error on a file that
        // breaks off inside a word.
        if (!CheckLevelFile(run, level)) {
            ShowCorruptLevel(run, level);
            return;
        }
        ReadLevelFile(run, level);
        level = ShowBoard(run);
    }
}
