#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/CallerOutput.h"

#include "platform/Failures.h"

void UseAnsiColours(CallerOutput& output)
{}

void UsePlainColours(CallerOutput& output)
{}

void WriteText(DoorRun& run, std::string_view text)
{}

void WriteColoured(DoorRun& run, std::string_view text, Colour colour)
{}

void SwitchColour(DoorRun& run, Colour colour)
{}

void WriteLine(DoorRun& run, std::string_view text)
{}

void WritePrompt(DoorRun& run, std::string_view text)
{}

void WriteLineAndBlank(DoorRun& run, std::string_view text)
{}

void ClearScreen(DoorRun& run)
{}

std::string CenterText(std::string_view text)
{
    return {};
}

void MoveCursor(DoorRun& run, int row, int column)
{}

void WriteCycleColour(DoorRun& run, std::string_view text)
{}

void WriteRainbow(DoorRun& run, std::string_view text)
{}

void ApplyColourCode(DoorRun& run, std::string_view code)
{}

void ShowScreenFile(DoorRun& run, std::string_view name)
{}
