// Raw mode of the host terminals that the console and the caller's line use, and its restoring
// on every way out; the colours that the terminal of this program's TERM shows.
#pragma once

#include "platform/ScreenModel.h"

// Puts the terminal on fd in raw mode, keeping its attributes to restore on every way out
// (CloseConsole, ClosePort, exit, fatal signals); restoreText is then written to textFd.
void MakeTerminalRaw(int fd, int textFd, const char* restoreText);

// Restores the terminal on fd and forgets it.
void RestoreTerminal(int fd);

// Restores every terminal put in raw mode, keeping them on record; withText also writes each
// one's restoreText (not before starting a program, which draws the screen anew).
void RestoreAllTerminals(bool withText);

// Puts the recorded terminals back in raw mode (when a program could not be started).
void ReapplyRawModes();

// The colours of the terminal that TERM names, from its compiled terminfo entry: none for
// "dumb", eight for an unset TERM or a name that has no entry here.
TerminalColours HostTerminalColours();
