// The dialogue with the caller: its lines, prompts and key waits, which are the visit's safe
// points. Before a line goes out the sysop's keys and a hang-up are acted on; after it the full
// page brings the page pause and the time limit is checked; a key wait acts on the sysop's keys,
// the inactivity exit and the time limit while it waits. Any of them may therefore pause or end
// the visit; the caller's output and input below never do.
#pragma once

#include <string>
#include <string_view>

struct DoorRun;

// Write text and a line end; counts the line, may pause, tests the time limit.
void WriteLine(DoorRun& run, std::string_view text = "");
// Write text without a line end and without counting it, at a safe point as a line is.
void WritePrompt(DoorRun& run, std::string_view text);
// WriteLine(text), then an empty line.
void WriteLineAndBlank(DoorRun& run, std::string_view text = "");
// The page pause ("More: ["); called by WriteLine when a page is full.
void MorePrompt(DoorRun& run);
// Show a screen file of the game directory line by line. A name that is not a plain file name
// (a drive, a separator, "." or "..") is a missing file: run-time error 53.
void ShowScreenFile(DoorRun& run, std::string_view name);
// The status line that every full-screen page draws first: both rows of the sysop's status bar
// (door/terminal/StatusBar, local screen only) and the one line of blanks sent to the caller, a
// line of the dialogue, and so a safe point.
void DrawStatusLine(DoorRun& run);

// The typed line in upper case, 0 to 255 characters, without the Enter.
std::string ReadLine(DoorRun& run, std::string_view prompt);
// One key (never Enter or a blank); with navigationKeys the local cursor keys become
// "P", "N", "U", "D", "F", "L".
std::string ReadKey(DoorRun& run, std::string_view prompt, bool navigationKeys = false);
// Enter (character 13), "N" or "S", rubbing out the page-pause prompt.
std::string ReadPauseAnswer(DoorRun& run);
// Returns when Enter is pressed.
void WaitForEnter(DoorRun& run);
