#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "gamedata/Scrambler.h"

#include "platform/Failures.h"

void SeedRandom(RandomSource& random, double timeOfDay)
{}

double NextRandom(RandomSource& random)
{
    return {};
}

void ScrambleWord(DoorRun& run, int n)
{}

void RescrambleWord(DoorRun& run, int n)
{}

void OfferRescramble(DoorRun& run, int n)
{}
