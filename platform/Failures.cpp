#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/Failures.h"

int RunTimeErrorNumber(int errnoValue)
{
    return {};
}

[[noreturn]] void RaiseFileError(int errnoValue, std::string_view file)
{
    throw ProgramEnd{};
}

[[noreturn]] void RaiseRunTimeError(int number, std::string_view file, std::string_view reason)
{
    throw ProgramEnd{};
}
