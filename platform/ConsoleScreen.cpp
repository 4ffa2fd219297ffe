// The console's screen and its queued local keys, shared by the Linux console and its stand-in,
// with the screen operations of the console.
#include "platform/ConsoleScreen.h"

ScreenModel& ConsoleScreen()
{
    static ScreenModel screen;
    return screen;
}

LocalKeyQueue& LocalKeys()
{
    static LocalKeyQueue keys;
    return keys;
}

std::string TakeQueuedKey()
{
    std::deque<std::string>& keys = LocalKeys().Keys;
    if (keys.empty()) {
        return "";
    }
    std::string key = keys.front();
    keys.pop_front();
    return key;
}

SysopKey TakeQueuedSysopKey()
{
    std::deque<SysopKey>& keys = LocalKeys().SysopKeys;
    if (keys.empty()) {
        return SysopKey::None;
    }
    const SysopKey key = keys.front();
    keys.pop_front();
    return key;
}

void SetTextWindow(int top, int bottom)
{
    SetScreenWindow(ConsoleScreen(), top, bottom);
}

void ClearTextWindow()
{
    ClearScreenWindow(ConsoleScreen());
}

void SetLocalColour(int fore, int back)
{
    ConsoleScreen().Fore = fore & 15;
    ConsoleScreen().Back = back & 7;
}

void MoveLocalCursor(int row, int column)
{
    MoveScreenCursor(ConsoleScreen(), row, column);
}

int LocalCursorRow()
{
    return ConsoleScreen().CursorRow;
}

int LocalCursorColumn()
{
    return ConsoleScreen().CursorColumn;
}

void SetLocalCursorVisible(bool visible)
{
    ConsoleScreen().CursorVisible = visible;
}

void WriteLocal(std::string_view text)
{
    WriteToScreen(ConsoleScreen(), text);
}

const ScreenModel& LocalScreen()
{
    return ConsoleScreen();
}
