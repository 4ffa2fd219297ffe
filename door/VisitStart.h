// The start of every run of the game and maintenance programs: hand-over files, node
// configuration, drop file, colours, the caller's port and the time limit.
#pragma once

#include <string>
#include <vector>

struct DoorRun;

// Steps T1 to T13. arguments are the program's command-line arguments: when the starter
// passed IsReturning and StartParam there, they are taken from there, else from the start file.
void StartVisit(DoorRun& run, const std::vector<std::string>& arguments);
// Steps S1 to S20.
void SetUpVisit(DoorRun& run);
