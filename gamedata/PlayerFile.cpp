#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/PlayerFile.h"

#include "platform/Failures.h"

std::string EncodePlayerRecord(const PlayerRecord& record)
{
    return {};
}

PlayerRecord DecodePlayerRecord(std::string_view bytes)
{
    return {};
}

void FindPlayer(DoorRun& run)
{}

void SavePlayer(DoorRun& run)
{}
