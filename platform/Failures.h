// The ways a program run stops short: a run-time error with its number, the caller's carrier
// going away, and the end of the program with its exit status. Caught once, at each entry.
#pragma once

#include <string>
#include <string_view>

struct RunTimeError
{
    int Number = 0;
    std::string File;
    std::string Reason;
};

struct CarrierDropped
{};

struct ProgramEnd
{
    int ExitStatus = 0;
};

// The run-time error number of a file that is not there.
constexpr int FileNotFound = 53;

// The run-time error number for an errno value of a file or device operation.
int RunTimeErrorNumber(int errnoValue);

// Throws the run-time error for errnoValue, naming the file.
[[noreturn]] void RaiseFileError(int errnoValue, std::string_view file);

// Throws the run-time error with the given number.
[[noreturn]] void RaiseRunTimeError(int number, std::string_view file, std::string_view reason);
