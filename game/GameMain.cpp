// The entry of TANGLO-M, the game program.
#include "door/DoorEntry.h"
#include "door/HandOverFiles.h"
#include "game/MainMenu.h"
#include "gamedata/GameRun.h"
#include "gamedata/GameWork.h"
#include "platform/Wait.h"

// Registers the game's hooks on the run before the door program starts, then checks the game lock
// and enters the game.
int main(int argc, char** argv)
{
    HoldSignalsAtStart();
    GameRun run;
    RegisterGameWork(run);
    return RunDoorProgram(argc, argv, run, [&run] {
        CheckGameLock(run);
        RunGame(run);
    });
}
