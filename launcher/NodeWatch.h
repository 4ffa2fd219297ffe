// TANGLO /W: the list of the nodes in use, and the watch of one node's sysop screen from any
// terminal, kept in step with the visit, with the sysop's F7, F8 and F10.
#pragma once

#include <string_view>

// What follows "/W" on the command line: nothing lists the nodes in use, a node number watches
// that node. Returns the exit status.
int RunWatch(std::string_view nodeText);
