#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/RunTimeText.h"

#include "platform/Failures.h"

std::string NumberText(double value)
{
    return {};
}

std::string NumberFileText(double value)
{
    return {};
}

double Val(std::string_view text)
{
    return {};
}

std::string FieldRead(std::string_view line)
{
    return {};
}

std::string DigitsText(long value)
{
    return {};
}
