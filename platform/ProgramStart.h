// Starting another program in place of the running one, in the current directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Runs the program file (name matched without regard to case in the current directory) in
// place of this one, with the same environment; both terminals are restored first. A missing
// program file is run-time error 53.
[[noreturn]] void StartProgram(std::string_view programFile,
                               const std::vector<std::string>& arguments);

// This program as a running program of this machine, in one line: the machine's name, the
// process number and the process's start (which tells it from a later process given the same
// number), such as "bbs1 4711 9120345". Empty where programs cannot be told apart.
std::string RunningProgramMark();

// Whether the mark (of RunningProgramMark) names a program of this machine that runs now. A
// mark of another machine, or one that cannot be read, names none that this machine can see.
bool MarkedProgramRuns(std::string_view mark);
