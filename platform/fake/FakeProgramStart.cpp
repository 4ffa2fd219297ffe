#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/Failures.h"
#include "platform/ProgramStart.h"

[[noreturn]] void StartProgram(std::string_view programFile,
                               const std::vector<std::string>& arguments)
{
    throw ProgramEnd{};
}
