// The console's screen and its queued local keys, which the Linux console and its stand-in for
// tests share: the screen operations of Console.h act on this one screen.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/Console.h"
#include "platform/ScreenModel.h"

// The sysop's screen that the console's operations write on.
ScreenModel& ConsoleScreen();

// The environment variable that carries the screen across the start of a program, which finds
// its characters and cursor as the DOS console would still show them.
constexpr const char* HandedScreenVariable = "TANGLO_SCREEN";

// The screen as the text of that variable, and back; a text of any other length gives a blank
// screen.
std::string ScreenText(const ScreenModel& screen);
ScreenModel ScreenFromText(std::string_view text);

// Keys of the local keyboard waiting to be read: plain and scan-code keys, and sysop keys apart.
struct LocalKeyQueue
{
    std::deque<std::string> Keys;
    std::deque<SysopKey> SysopKeys;
};

// The local keys waiting to be read.
LocalKeyQueue& LocalKeys();

// Queues a key as the local keyboard gave it: F7, F8 and F10 as sysop keys, any other key for
// the program.
void QueueLocalKey(const std::string& key);

// The environment variable that carries the local keys still waiting across the start of a
// program, as the PC's keyboard buffer keeps them.
constexpr const char* HandedKeysVariable = "TANGLO_KEYS";

// The waiting keys as the text of that variable (sysop keys as their function keys), and the
// keys of such a text queued again; a text that is not such a list queues nothing.
std::string KeysText(const LocalKeyQueue& keys);
void QueueKeysFromText(std::string_view text);

// The first waiting key, taken off the queue; "" when none waits.
std::string TakeQueuedKey();

// The first waiting sysop key, taken off the queue; None when none waits.
SysopKey TakeQueuedSysopKey();
