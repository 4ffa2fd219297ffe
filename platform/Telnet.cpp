#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/Telnet.h"

#include "platform/Failures.h"

std::string TelnetOffer()
{
    return {};
}

std::string DecodeTelnet(TelnetDecoder& decoder, std::string_view bytes)
{
    return {};
}

std::string EncodeTelnet(std::string_view text)
{
    return {};
}
