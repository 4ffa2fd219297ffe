// The entry of TANGLO-M, the game program.
#include "door/DoorEntry.h"
#include "door/HandOverFiles.h"
#include "game/MainMenu.h"
#include "platform/SerialPortKit.h"

namespace {

void EnterGame(DoorRun& run)
{
    CheckGameLock(run);
    RunGame(run);
}

} // namespace

int main(int argc, char** argv)
{
    HoldSignalsAtStart();
    return RunDoorProgram(argc, argv, EnterGame);
}
