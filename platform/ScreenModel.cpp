#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/ScreenModel.h"

#include "platform/Failures.h"

void WriteToScreen(ScreenModel& screen, std::string_view text)
{}

void SetScreenWindow(ScreenModel& screen, int top, int bottom)
{}

void ClearScreenWindow(ScreenModel& screen)
{}

void MoveScreenCursor(ScreenModel& screen, int row, int column)
{}

std::string ScreenRowText(const ScreenModel& screen, int row)
{
    return {};
}

std::string Cp437ToUtf8(unsigned char character)
{
    return {};
}

std::string RenderScreenChanges(const ScreenModel& before, const ScreenModel& after, bool full)
{
    return {};
}
