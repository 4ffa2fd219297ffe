// TANGLO, the launcher: the command line, the node checks, the DORINFO conversion and the
// start of the game or the installer.
#pragma once

#include <string>

// Runs the launcher for the command tail; returns the exit status when it does not start
// another program.
int RunLauncher(const std::string& commandTail);

// The node that the run of the command tail names in the visit log: a caller's visit on a node
// names its node, every other run none (0).
int LaunchNode(const std::string& commandTail);
