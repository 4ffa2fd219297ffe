// The caller's bytes that have arrived and wait to be read, and the rule for line ends.
#include "platform/ReceivedBytes.h"

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Nul = '\0';
// The bytes that need more than being passed on.
constexpr std::string_view LineEndBytes("\r\n\0", 3);

bool EndsEnter(char byte);

// The byte after a CR that completes its Enter.
bool EndsEnter(char byte)
{
    return byte == Lf || byte == Nul;
}

} // namespace

void AppendCallerBytes(LineEnds& ends, std::string_view bytes, std::string& received)
{
    std::size_t at = 0;
    if (ends.AfterCr && !bytes.empty()) {
        ends.AfterCr = false;
        if (EndsEnter(bytes[0])) {
            at = 1;
        }
    }
    // Runs of plain bytes are appended whole, so that a paste costs no step for each byte.
    while (at < bytes.size()) {
        const std::size_t special = bytes.find_first_of(LineEndBytes, at);
        if (special == std::string_view::npos) {
            received.append(bytes.substr(at));
            return;
        }
        received.append(bytes.substr(at, special - at));
        const char byte = bytes[special];
        at = special + 1;
        if (byte == Nul) {
            continue;
        }
        received += Cr;
        if (byte == Cr && at == bytes.size()) {
            ends.AfterCr = true;
        } else if (byte == Cr && EndsEnter(bytes[at])) {
            ++at;
        }
    }
}

int TakeReceivedByte(std::string& received)
{
    if (received.empty()) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(received.front());
    received.erase(0, 1);
    return byte;
}
