// What the Linux services share among themselves: raw mode of the host terminals and its
// restoring on every way out, and the console's hold on standard I/O.
#pragma once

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

// Leaves the local screen's characters and cursor to the program started next, which finds
// them as the DOS console would still show them.
void HandScreenToNextProgram();

// Whether the console draws on (and reads keys from) standard input and output.
bool ConsoleOnStdio();

// Leaves standard input and output to the caller's line: the console keeps its screen in
// memory only.
void DetachConsoleFromStdio();
