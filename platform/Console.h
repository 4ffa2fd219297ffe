// The local console: the sysop's 80 by 25 screen, drawn on a host terminal chosen by
// TANGLO_CONSOLE (or kept in memory only), and the local keyboard. As on the DOS console, a
// program started in place of another finds the screen's characters and cursor as they were.
#pragma once

#include <string>

#include "platform/ScreenModel.h"

// Attaches the console (idempotent). Unset TANGLO_CONSOLE uses standard input and output when
// they are a terminal and not the caller's line; the terminal is put in raw mode and restored
// on every way out, signals included.
void OpenConsole();

// Before OpenConsole, in a run that serves a caller on a node: standard input and output may
// be the caller's line even with TANGLO_COM1 unset (its default), so unset TANGLO_CONSOLE then
// keeps the screen off them.
void LeaveStdioToCaller();

// When such a run's visit has turned out to have no caller's line (its drop file names a local
// caller): the console takes standard input and output after all, as in a local run.
void TakeStdioForConsole();

// Leaves standard input and output to the caller's line, which has just opened on them: the
// console keeps its screen in memory only.
void DetachConsoleFromStdio();

// Draws what is still to draw and restores the host terminal.
void CloseConsole();

void SetTextWindow(int top, int bottom);
void ClearTextWindow();
void SetLocalColour(int fore, int back);
void MoveLocalCursor(int row, int column);
int LocalCursorRow();
int LocalCursorColumn();
void SetLocalCursorVisible(bool visible);

// Notes what the status rows below the text window say (the caller's name, the minutes left,
// the rate), which a terminal too narrow for those rows shows in a compact form.
void SetLocalStatus(std::string_view name, std::string_view minutes, std::string_view rate);

// Writes code page 437 text at the local cursor; control characters act as on the DOS console.
void WriteLocal(std::string_view text);

// Draws the changes since the last call on the host terminal in one write.
void PresentScreen();

// The screen as the sysop sees it.
const ScreenModel& LocalScreen();

enum class SysopKey
{
    None,
    AddMinute,      // F7
    SubtractMinute, // F8
    ForceOff        // F10
};

// Reads the local keyboard without waiting: "" when no key, else one character or character 0
// plus the scan code. F7, F8 and F10 never come out here, nor ^L, which draws the whole screen
// again (the sysop's repair of a terminal that something else wrote on). Between waits the
// terminal itself is read at most every 10 ms (here and in TakeSysopKey), so that a busy door
// costs no system call for each look.
std::string ReadLocalKey();

// Reads the local keyboard without waiting and returns a pressed F7, F8 or F10, if any; other
// keys stay queued for ReadLocalKey.
SysopKey TakeSysopKey();

// Before the start of another program: reads what the local keyboard has sent (a lone ESC is
// a key now) and hands the keys still waiting to that program, which finds them queued.
void HandLocalKeysOver();

// The descriptor to poll for local keys; -1 when there is no local keyboard.
int LocalKeyboardDescriptor();
