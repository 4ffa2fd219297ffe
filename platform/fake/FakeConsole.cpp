// The stand-in console: the screen in memory only, and keys pressed by the test.
#include <string>

#include "platform/Console.h"
#include "platform/ConsoleScreen.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

// The stand-in keyboard's descriptor: a keyboard is there until the test takes it away.
constexpr int StandInKeyboard = 0;

struct FakeKeyboard
{
    bool Gone = false;
};

FakeKeyboard& Keyboard()
{
    static FakeKeyboard keyboard;
    return keyboard;
}

} // namespace

namespace fake {

void ResetConsole()
{
    ConsoleScreen() = ScreenModel{};
    LocalKeys() = LocalKeyQueue{};
    Keyboard() = FakeKeyboard{};
}

void UnplugLocalKeyboard()
{
    Keyboard().Gone = true;
}

bool LocalKeysQueued()
{
    // Ordinary keys and sysop keys wait in separate queues, and either one counts.
    return !LocalKeys().Keys.empty() || !LocalKeys().SysopKeys.empty();
}

void PressLocalKey(std::string_view key)
{
    LocalKeys().Keys.emplace_back(key);
}

void PressSysopKey(SysopKey key)
{
    LocalKeys().SysopKeys.push_back(key);
}

} // namespace fake

void OpenConsole()
{}

void LeaveStdioToCaller()
{}

void TakeStdioForConsole()
{}

void DetachConsoleFromStdio()
{}

void CloseConsole()
{}

void PresentScreen()
{}

std::string ReadLocalKey()
{
    return TakeQueuedKey();
}

SysopKey TakeSysopKey()
{
    return TakeQueuedSysopKey();
}

int LocalKeyboardDescriptor()
{
    return Keyboard().Gone ? -1 : StandInKeyboard;
}
