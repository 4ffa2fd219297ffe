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
