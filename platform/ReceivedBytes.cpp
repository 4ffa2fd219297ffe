// The caller's bytes that have arrived and wait to be read, and the rule for line ends.
#include "platform/ReceivedBytes.h"

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Nul = '\0';
bool EndsEnter(char byte);
std::size_t FindLineEndByte(std::string_view bytes, std::size_t at);

// The byte after a CR that completes its Enter.
bool EndsEnter(char byte)
{
    return byte == Lf || byte == Nul;
}

// Where the next byte that needs more than being passed on (CR, LF, NUL) is, from at; the size
// when there is none. (A search for any of a set of bytes would look up the set for each byte.)
std::size_t FindLineEndByte(std::string_view bytes, std::size_t at)
{
    while (at < bytes.size() && bytes[at] != Cr && bytes[at] != Lf && bytes[at] != Nul) {
        ++at;
    }
    return at;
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
        const std::size_t special = FindLineEndByte(bytes, at);
        if (special == bytes.size()) {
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
