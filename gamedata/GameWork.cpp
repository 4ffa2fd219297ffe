// The game's work at the door's start and ways out, registered with the door runtime.
#include "gamedata/GameWork.h"

#include "gamedata/DateFile.h"
#include "gamedata/PlayerFile.h"
#include "gamedata/Scrambler.h"
#include "platform/Clock.h"

namespace {

GameRun& GameRunOf(DoorRun& run);
void StartGameVisit(DoorRun& run);
void KeepOnlyACallersRecord(DoorRun& run);
void SaveDates(DoorRun& run);
void SavePlayerAndDates(DoorRun& run);

// The hooks below are registered on a GameRun only, so the run they are handed is one.
GameRun& GameRunOf(DoorRun& run)
{
    return static_cast<GameRun&>(run);
}

void StartGameVisit(DoorRun& run)
{
    GameRun& game = GameRunOf(run);
    SeedRandom(game.Game.Random, TimeOfDay());
    game.Game.CurrentLevel = 1;
}

// Only a caller's record of the player file can be saved back into: record 1 holds the top
// score, and a record beyond the file would grow it by the gap. The game looks the caller up
// again instead.
void KeepOnlyACallersRecord(DoorRun& run)
{
    PlayerValues& player = run.Player;
    if (player.RecordNumber < 2 || player.RecordNumber > PlayerRecordCount) {
        player.RecordNumber = 0;
    }
}

void SaveDates(DoorRun& run)
{
    WriteDateFile(GameRunOf(run));
}

void SavePlayerAndDates(DoorRun& run)
{
    GameRun& game = GameRunOf(run);
    SavePlayer(game);
    WriteDateFile(game);
}

} // namespace

void RegisterGameWork(GameRun& run)
{
    run.Hooks.AtVisitStart = StartGameVisit;
    run.Hooks.AfterPlayerHandedOver = KeepOnlyACallersRecord;
    run.Hooks.BeforeLeaving = SaveDates;
    run.Hooks.BeforeHandOver = SavePlayerAndDates;
}
