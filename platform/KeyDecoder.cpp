#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/KeyDecoder.h"

#include "platform/Failures.h"

DecodedKey DecodeKey(std::string_view bytes, bool timedOut)
{
    return {};
}
