// The caller's bytes that have arrived and wait to be read.
#include "platform/ReceivedBytes.h"

int TakeReceivedByte(std::string& received)
{
    if (received.empty()) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(received.front());
    received.erase(0, 1);
    return byte;
}
