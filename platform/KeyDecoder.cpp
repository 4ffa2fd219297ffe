// Turning the bytes of the local terminal's keyboard into keys: plain characters, and
// character 0 plus the scan code for the cursor and function keys.
#include "platform/KeyDecoder.h"

namespace {

constexpr char Escape = '\x1b';
// Longer escape sequences than this are no key of ours; they are thrown away.
constexpr std::size_t LongestSequence = 16;

DecodedKey ScanKey(std::size_t used, unsigned char scan);
DecodedKey DecodeSs3(std::string_view bytes, bool timedOut);
DecodedKey DecodeCsi(std::string_view bytes, bool timedOut);
unsigned char CsiScan(std::string_view parameters, char final);

DecodedKey ScanKey(std::size_t used, unsigned char scan)
{
    if (scan == 0) {
        return {used, ""};
    }
    return {used, std::string(1, '\0') + static_cast<char>(scan)};
}

// ESC O followed by one letter.
DecodedKey DecodeSs3(std::string_view bytes, bool timedOut)
{
    if (bytes.size() < 3) {
        return {timedOut ? bytes.size() : 0, ""};
    }
    switch (bytes[2]) {
    case 'A':
        return ScanKey(3, ScanUp);
    case 'B':
        return ScanKey(3, ScanDown);
    case 'H':
        return ScanKey(3, ScanHome);
    case 'F':
        return ScanKey(3, ScanEnd);
    default:
        return {3, ""};
    }
}

// ESC [, parameter bytes, and one final byte.
DecodedKey DecodeCsi(std::string_view bytes, bool timedOut)
{
    std::size_t at = 2;
    while (at < bytes.size() && at < LongestSequence &&
           static_cast<unsigned char>(bytes[at]) >= 0x20 &&
           static_cast<unsigned char>(bytes[at]) <= 0x3F) {
        ++at;
    }
    if (at == LongestSequence) {
        return {at, ""};
    }
    if (at == bytes.size()) {
        return {timedOut ? at : 0, ""};
    }
    const auto final = static_cast<unsigned char>(bytes[at]);
    if (final < 0x40 || final > 0x7E) {
        return {at, ""}; // not a sequence after all: drop what was read of it
    }
    return ScanKey(at + 1, CsiScan(bytes.substr(2, at - 2), static_cast<char>(final)));
}

unsigned char CsiScan(std::string_view parameters, char final)
{
    if (final == 'A') {
        return ScanUp;
    }
    if (final == 'B') {
        return ScanDown;
    }
    if (final == 'H') {
        return ScanHome;
    }
    if (final == 'F') {
        return ScanEnd;
    }
    if (final != '~') {
        return 0;
    }
    const struct
    {
        std::string_view Parameters;
        unsigned char Scan;
    } Keys[] = {{"18", ScanF7},    {"19", ScanF8},      {"21", ScanF10},
                {"5", ScanPageUp}, {"6", ScanPageDown}, {"1", ScanHome},
                {"7", ScanHome},   {"4", ScanEnd},      {"8", ScanEnd}};
    for (const auto& key : Keys) {
        if (key.Parameters == parameters) {
            return key.Scan;
        }
    }
    return 0;
}

} // namespace

DecodedKey DecodeKey(std::string_view bytes, bool timedOut)
{
    if (bytes.empty()) {
        return {};
    }
    if (bytes[0] == '\x7f') {
        return {1, "\b"}; // the Backspace key of a host terminal, as on the PC keyboard
    }
    if (bytes[0] != Escape) {
        return {1, std::string(1, bytes[0])};
    }
    if (bytes.size() == 1) {
        return {timedOut ? 1u : 0u, timedOut ? std::string(1, Escape) : ""};
    }
    if (bytes[1] == '[') {
        return DecodeCsi(bytes, timedOut);
    }
    if (bytes[1] == 'O') {
        return DecodeSs3(bytes, timedOut);
    }
    return {1, std::string(1, Escape)};
}
