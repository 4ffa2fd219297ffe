// Placeholder until the main menu is written: the title screen, Enter, and the orderly exit.
#include "game/MainMenu.h"

#include "door/CallerInput.h"
#include "door/CallerOutput.h"
#include "door/DoorExits.h"
#include "door/DoorRun.h"

void RunGame(DoorRun& run)
{
    MainMenu(run);
}

void MainMenu(DoorRun& run)
{
    ClearScreen(run);
    ShowScreenFile(run, "TANGLO.T" + run.Visit.DropLine[20]);
    WaitForEnter(run);
    LeaveDoor(run);
}

void PlayLevel(DoorRun&, int)
{}
