// The console's screen and its queued local keys, shared by the Linux console and its stand-in,
// with the screen operations of the console and the screen's text for the next program.
#include "platform/ConsoleScreen.h"

#include <cctype>
#include <cstdlib>

#include "platform/KeyDecoder.h"

// Keeps the console's state in memory: one screen model and two queues of local keys, both shared
// by every function here. Key input goes through QueueLocalKey, which sorts it into the queues,
// and comes out again one key at a time. The screen operations change only the shared model and
// send nothing to a terminal. For a program started next, keys and screen are turned into plain
// hex text and read back, so the writer and reader of each pair must agree on the format.
ScreenModel& ConsoleScreen()
{
    static ScreenModel screen;
    return screen;
}

// The sysop's keys have a queue of their own, so taking one never disturbs the ordinary keys still
// waiting.
LocalKeyQueue& LocalKeys()
{
    static LocalKeyQueue keys;
    return keys;
}

void QueueLocalKey(const std::string& key)
{
    // An empty key must stop here: back() below needs a character, and TakeQueuedKey returns "" to
    // mean that no key waits.
    if (key.empty()) {
        return;
    }
    const bool scan = key.size() == 2 && key[0] == '\0';
    const auto code = static_cast<unsigned char>(key.back());
    if (scan && code == ScanF7) {
        LocalKeys().SysopKeys.push_back(SysopKey::AddMinute);
    } else if (scan && code == ScanF8) {
        LocalKeys().SysopKeys.push_back(SysopKey::SubtractMinute);
    } else if (scan && code == ScanF10) {
        LocalKeys().SysopKeys.push_back(SysopKey::ForceOff);
    } else {
        LocalKeys().Keys.push_back(key);
    }
}

// Each key as the hex digits of its characters, the keys apart by commas.
std::string KeysText(const LocalKeyQueue& keys)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    // The cast to unsigned char keeps characters from 128 on from giving a negative index. "A"
    // followed by Enter comes out as "41,0D".
    const auto add = [&text](std::string_view key) {
        if (!text.empty()) {
            text += ',';
        }
        for (const char c : key) {
            text += Digits[static_cast<unsigned char>(c) >> 4];
            text += Digits[static_cast<unsigned char>(c) & 15];
        }
    };
    for (const std::string& key : keys.Keys) {
        add(key);
    }
    // The sysop's keys follow all the ordinary ones: the order within each queue is kept, the
    // order between the two is not.
    for (const SysopKey key : keys.SysopKeys) {
        const unsigned char scan = key == SysopKey::AddMinute        ? ScanF7
                                   : key == SysopKey::SubtractMinute ? ScanF8
                                                                     : ScanF10;
        add(std::string{'\0', static_cast<char>(scan)});
    }
    return text;
}

void QueueKeysFromText(std::string_view text)
{
    std::string key;
    // Runs one step past the end so that the last key, which has no comma after it, is queued too.
    // Empty text queues nothing, since QueueLocalKey drops the empty key.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == ',') {
            QueueLocalKey(key);
            key.clear();
            continue;
        }
        const std::string pair(text.substr(at, 2));
        // Both digits are checked because strtol would also take a sign or a blank. A bad pair
        // ends the reading: the keys before it stay queued, the one begun is dropped.
        if (pair.size() != 2 || std::isxdigit(static_cast<unsigned char>(pair[0])) == 0 ||
            std::isxdigit(static_cast<unsigned char>(pair[1])) == 0) {
            return;
        }
        key += static_cast<char>(std::strtol(pair.c_str(), nullptr, 16));
        // Steps over the pair's second digit; the loop steps over the first.
        ++at;
    }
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
    // The masks keep 16 foreground and 8 background colours, so a background of 9 becomes 1;
    // ScreenText relies on each fitting one hex digit.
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

void SetLocalStatus(std::string_view name, std::string_view minutes, std::string_view rate)
{
    SetScreenStatus(ConsoleScreen(), name, minutes, rate);
}

void WriteLocal(std::string_view text)
{
    WriteToScreen(ConsoleScreen(), text);
}

// Refers to the live model, not a copy, so later writes show through it.
const ScreenModel& LocalScreen()
{
    return ConsoleScreen();
}

ScreenModel ScreenFromText(std::string_view text)
{
    ScreenModel screen;
    const std::string hex(text);
    const std::size_t cells = static_cast<std::size_t>(ScreenRows) * ScreenColumns;
    // Four digits a cell and six for the cursor; text of any other length gives a newly made
    // screen.
    if (hex.size() != cells * 4 + 6) {
        return screen;
    }
    const auto value = [&hex](std::size_t at, std::size_t length) {
        return static_cast<int>(std::strtol(hex.substr(at, length).c_str(), nullptr, 16));
    };
    for (std::size_t index = 0; index < cells; ++index) {
        // Cells run row by row: with 80 columns, index 81 is row 1, column 1 of the array, read
        // from offset 324. "41F1" there is an "A" in colour 15 on 1.
        Cell& cell = screen.Cells[index / ScreenColumns][index % ScreenColumns];
        cell.Character = static_cast<unsigned char>(value(index * 4, 2));
        cell.Fore = static_cast<unsigned char>(value(index * 4 + 2, 1));
        cell.Back = static_cast<unsigned char>(value(index * 4 + 3, 1) & 7);
    }
    MoveScreenCursor(screen, value(cells * 4, 2), value(cells * 4 + 2, 2));
    screen.CursorVisible = value(cells * 4 + 4, 2) != 0;
    return screen;
}

// Each cell as two hex digits of character and one each of colour, then the cursor.
std::string ScreenText(const ScreenModel& screen)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto& row : screen.Cells) {
        for (const Cell& cell : row) {
            text += Digits[cell.Character >> 4];
            text += Digits[cell.Character & 15];
            text += Digits[cell.Fore & 15];
            text += Digits[cell.Back & 7];
        }
    }
    // Two digits each, in the order ScreenFromText reads them: row 24, column 80 and a visible
    // cursor give "185001".
    const int numbers[] = {screen.CursorRow, screen.CursorColumn, screen.CursorVisible ? 1 : 0};
    for (const int number : numbers) {
        text += Digits[(number >> 4) & 15];
        text += Digits[number & 15];
    }
    return text;
}
