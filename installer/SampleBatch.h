// The node's sample batch file SAMPLE<n>.BAT (with a shell-script twin SAMPLE<n>.SH for Linux
// boards).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "installer/InstallerRun.h"

// "SAMPLE" + the node number without leading zero or blank + the extension (".BAT", ".SH").
std::string SampleFileName(int node, std::string_view extension);

// The launcher's argument for the node: its configuration file name, with "^" in place of the
// leading "_" for DORINFO boards.
std::string LaunchArgument(int bbsType, int node);

// The batch file's lines: @ECHO OFF, the drive, CD to the game directory, DF ON / DF OFF around
// the TANGLO command when the sysop asked for the DigiBoard commands.
std::vector<std::string> SampleBatchLines(const InstallerRun& run);

// The text in single quotes for the shell, every ' inside written as '\''.
std::string ShellQuoted(std::string_view text);

// The shell script: SIGINT and SIGQUIT ignored before anything else, so that a ^C typed while
// the door starts ends nothing; notes on each BBS's call and on the caller's line; the
// arguments that the BBS passes taken apart (a socket handle becomes TANGLO_COM1=telnet:HANDLE
// unless standard input is a terminal or a pipe, which makes it stdio; a drop file is made
// absolute; a node number before the handle names the node); cd to the game directory (a host
// path); then exec the launcher with the node's argument and the drop file.
std::string SampleScriptText(int node, std::string_view gameHostPath, std::string_view argument);

// Explains the batch file, writes SAMPLE<n>.BAT and SAMPLE<n>.SH in the current directory and
// shows the batch file's lines.
void WriteSampleBatch(const InstallerRun& run);
