// What the Linux services share among themselves: raw mode of the host terminals and its
// restoring on every way out, the console's hold on standard I/O, and the line's hand-over.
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

// Writes all of the bytes to fd, waiting in poll while it cannot take more; false on failure,
// or when a hang-up signal comes while fd takes nothing more.
bool WriteAllBytes(int fd, const char* bytes, unsigned long count);

// Leaves the local screen's characters and cursor to the program started next, which finds
// them as the DOS console would still show them.
void HandScreenToNextProgram();

// Whether the console draws on (and reads keys from) standard input and output.
bool ConsoleOnStdio();

// Leaves standard input and output to the caller's line: the console keeps its screen in
// memory only.
void DetachConsoleFromStdio();

// Reads what the local keyboard has sent without waiting; gone when poll reported a hang-up.
void PumpLocalKeyboard(bool gone);

// Reads the local keyboard unless that was done (or a poll found it quiet) a moment ago;
// decides the keys of what it has sent either way (a lone ESC after its wait).
void LookAtLocalKeyboard();

// Notes that a poll has just found nothing from the local keyboard.
void NoteLocalKeyboardQuiet();

// Whether a key (or a sysop key) from the local keyboard waits.
bool LocalKeysWaiting();

// The read end of the pipe that a hang-up signal writes to; -1 before InstallHangupSignals.
int HangupSignalDescriptor();

// Holds SIGHUP and SIGTERM back for the program about to be started: one noted already is
// raised again, so that it waits across the exec, with any that comes from now on, until the
// next program takes them over.
void HoldHangupForNextProgram();

// Lets the held-back hang-up signals through again (the program could not be started).
void ReleaseHeldHangup();

// Nanoseconds of a cheap monotonic clock a few milliseconds coarse, for spacing out the looks
// at the keyboard and the line while the door is busy.
long long CoarseNanoseconds();
