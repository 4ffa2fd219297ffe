// The stand-in console: the screen in memory only, and keys pressed by the test.
#include <deque>
#include <string>

#include "platform/Console.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

struct FakeConsoleState
{
    ScreenModel Screen;
    std::deque<std::string> Keys;
    std::deque<SysopKey> SysopKeys;
};

FakeConsoleState Console;

} // namespace

namespace fake {

void ResetConsole()
{
    Console = FakeConsoleState{};
}

bool LocalKeysQueued()
{
    return !Console.Keys.empty() || !Console.SysopKeys.empty();
}

void PressLocalKey(std::string_view key)
{
    Console.Keys.emplace_back(key);
}

void PressSysopKey(SysopKey key)
{
    Console.SysopKeys.push_back(key);
}

} // namespace fake

void OpenConsole()
{}

void CloseConsole()
{}

void SetTextWindow(int top, int bottom)
{
    SetScreenWindow(Console.Screen, top, bottom);
}

void ClearTextWindow()
{
    ClearScreenWindow(Console.Screen);
}

void SetLocalColour(int fore, int back)
{
    Console.Screen.Fore = fore & 15;
    Console.Screen.Back = back & 7;
}

void MoveLocalCursor(int row, int column)
{
    MoveScreenCursor(Console.Screen, row, column);
}

int LocalCursorRow()
{
    return Console.Screen.CursorRow;
}

int LocalCursorColumn()
{
    return Console.Screen.CursorColumn;
}

void SetLocalCursorVisible(bool visible)
{
    Console.Screen.CursorVisible = visible;
}

void WriteLocal(std::string_view text)
{
    WriteToScreen(Console.Screen, text);
}

void PresentScreen()
{}

const ScreenModel& LocalScreen()
{
    return Console.Screen;
}

std::string ReadLocalKey()
{
    if (Console.Keys.empty()) {
        return "";
    }
    std::string key = Console.Keys.front();
    Console.Keys.pop_front();
    return key;
}

SysopKey TakeSysopKey()
{
    if (Console.SysopKeys.empty()) {
        return SysopKey::None;
    }
    const SysopKey key = Console.SysopKeys.front();
    Console.SysopKeys.pop_front();
    return key;
}

int LocalKeyboardDescriptor()
{
    return -1;
}

double LocalKeyTimeout()
{
    return -1;
}
