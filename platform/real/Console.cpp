#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/Console.h"

#include "platform/Failures.h"

void OpenConsole()
{}

void CloseConsole()
{}

void SetTextWindow(int top, int bottom)
{}

void ClearTextWindow()
{}

void SetLocalColour(int fore, int back)
{}

void MoveLocalCursor(int row, int column)
{}

int LocalCursorRow()
{
    return {};
}

int LocalCursorColumn()
{
    return {};
}

void SetLocalCursorVisible(bool visible)
{}

void WriteLocal(std::string_view text)
{}

void PresentScreen()
{}

const ScreenModel& LocalScreen()
{
    static ScreenModel screen;
    return screen;
}

std::string ReadLocalKey()
{
    return {};
}

SysopKey TakeSysopKey()
{
    return {};
}

int LocalKeyboardDescriptor()
{
    return {};
}

double LocalKeyTimeout()
{
    return {};
}
