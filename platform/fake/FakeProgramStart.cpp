// The stand-in program start: it throws what would have been started.
#include <string>

#include "platform/ProgramStart.h"
#include "platform/fake/FakePlatform.h"

[[noreturn]] void StartProgram(std::string_view programFile,
                               const std::vector<std::string>& arguments)
{
    throw fake::ProgramStarted{std::string(programFile), arguments};
}
