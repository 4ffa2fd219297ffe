// The door's entry run as the system runs a door program, on its name and arguments as a
// command line gives them: for the unit tests and the fuzz targets that run whole programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "door/DoorEntry.h"
#include "door/DoorRun.h"

// Runs RunDoorProgram on the words (the program's name first) for the run, continueVisit
// standing for the rest of the program. Returns the exit status.
inline int RunDoorCommandLine(std::vector<std::string> words, DoorRun& run,
                              const std::function<void()>& continueVisit)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return RunDoorProgram(static_cast<int>(words.size()), argv.data(), run, continueVisit);
}
