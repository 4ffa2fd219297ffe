#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/CallerInput.h"

#include "platform/Failures.h"

std::string ReadLine(DoorRun& run, std::string_view prompt)
{
    return {};
}

std::string ReadKey(DoorRun& run, std::string_view prompt, bool navigationKeys)
{
    return {};
}

std::string ReadPauseAnswer(DoorRun& run)
{
    return {};
}

void WaitForEnter(DoorRun& run)
{}
