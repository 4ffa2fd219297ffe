// Turning the bytes of a keyboard into keys: plain characters, character 0 plus the scan code
// for the cursor and function keys, and UTF-8 as code page 437.
#include "platform/KeyDecoder.h"

#include <cstdint>

#include "platform/CodePage437.h"

namespace {

constexpr char Escape = '\x1b';
// Longer escape sequences than this are no key of ours; they are thrown away.
constexpr std::size_t LongestSequence = 16;
// A cursor position report's numbers have no more digits than this.
constexpr std::size_t LongestReportNumber = 4;

// Where the sysop's keyboard and a caller's terminal differ.
struct KeyRules
{
    bool Utf8 = true;
    bool Caller = false;
};

// One UTF-8 lead byte: the length of its sequence and the range of the byte after it (the
// ranges that keep out overlong forms, surrogates and code points past U+10FFFF).
struct Utf8Lead
{
    unsigned char First;
    unsigned char Last;
    std::size_t Length;
    unsigned char SecondLow;
    unsigned char SecondHigh;
};

constexpr Utf8Lead Utf8Leads[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                  {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                  {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                  {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};

DecodedKey Decode(std::string_view bytes, bool timedOut, KeyRules rules);
DecodedKey DecodeEscape(std::string_view bytes, bool timedOut, KeyRules rules);
DecodedKey ScanKey(std::size_t used, unsigned char scan, KeyRules rules);
DecodedKey DecodeSs3(std::string_view bytes, bool timedOut, KeyRules rules);
DecodedKey DecodeCsi(std::string_view bytes, bool timedOut, KeyRules rules);
unsigned char CsiScan(std::string_view parameters, char final);
void ReadCursorReport(std::string_view parameters, DecodedKey& key);
int ReportNumber(std::string_view digits);
DecodedKey DecodeUtf8(std::string_view bytes, bool timedOut);

DecodedKey Decode(std::string_view bytes, bool timedOut, KeyRules rules)
{
    if (bytes.empty()) {
        return {};
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == Escape) {
        return DecodeEscape(bytes, timedOut, rules);
    }
    // The Backspace key of a host terminal, as on the PC keyboard; a caller's too, whose
    // terminal (xterm, tmux, PuTTY as it comes) sends DEL for it.
    if (first == 0x7F) {
        return {1, "\b"};
    }
    if (first >= 0x80 && rules.Utf8) {
        return DecodeUtf8(bytes, timedOut);
    }
    return {1, std::string(1, bytes[0])};
}

DecodedKey DecodeEscape(std::string_view bytes, bool timedOut, KeyRules rules)
{
    if (bytes.size() == 1) {
        return {timedOut ? 1u : 0u, timedOut ? std::string(1, Escape) : ""};
    }
    if (bytes[1] == '[') {
        return DecodeCsi(bytes, timedOut, rules);
    }
    if (bytes[1] == 'O') {
        return DecodeSs3(bytes, timedOut, rules);
    }
    // Alt and a digit, which terminals send as ESC and the digit: Alt+7, Alt+8 and Alt+0 are F7,
    // F8 and F10 on a sysop's keyboard that has no function keys.
    const unsigned char sysopKey = bytes[1] == '7'   ? ScanF7
                                   : bytes[1] == '8' ? ScanF8
                                   : bytes[1] == '0' ? ScanF10
                                                     : 0;
    if (sysopKey != 0 && !rules.Caller) {
        return ScanKey(2, sysopKey, rules);
    }
    return {1, std::string(1, Escape)};
}

// The sysop's function keys never come from a caller: their sequences are dropped.
DecodedKey ScanKey(std::size_t used, unsigned char scan, KeyRules rules)
{
    const bool sysopKey = scan == ScanF7 || scan == ScanF8 || scan == ScanF10;
    if (scan == 0 || (sysopKey && rules.Caller)) {
        return {used, ""};
    }
    return {used, std::string(1, '\0') + static_cast<char>(scan)};
}

// ESC O followed by one letter; F7, F8 and F10 as VT100-style keyboards send them (PuTTY's
// VT100+ function keys, ESC O P for F1 on).
DecodedKey DecodeSs3(std::string_view bytes, bool timedOut, KeyRules rules)
{
    if (bytes.size() < 3) {
        return {timedOut ? bytes.size() : 0, ""};
    }
    switch (bytes[2]) {
    case 'A':
        return ScanKey(3, ScanUp, rules);
    case 'B':
        return ScanKey(3, ScanDown, rules);
    case 'H':
        return ScanKey(3, ScanHome, rules);
    case 'F':
        return ScanKey(3, ScanEnd, rules);
    case 'V':
        return ScanKey(3, ScanF7, rules);
    case 'W':
        return ScanKey(3, ScanF8, rules);
    case 'Y':
        return ScanKey(3, ScanF10, rules);
    default:
        return {3, ""};
    }
}

// ESC [, parameter bytes, and one final byte.
DecodedKey DecodeCsi(std::string_view bytes, bool timedOut, KeyRules rules)
{
    // The Linux console's F1 to F5 are ESC [ [ and a letter.
    if (bytes.size() > 2 && bytes[2] == '[') {
        return {bytes.size() > 3 ? std::size_t{4} : (timedOut ? bytes.size() : 0), ""};
    }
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
    const std::string_view parameters = bytes.substr(2, at - 2);
    DecodedKey key = ScanKey(at + 1, CsiScan(parameters, static_cast<char>(final)), rules);
    if (final == 'R') {
        ReadCursorReport(parameters, key);
    }
    return key;
}

// ESC [ K, V and U are End, Page Up and Page Down of ANSI-BBS terminals (SyncTERM among them).
unsigned char CsiScan(std::string_view parameters, char final)
{
    const struct
    {
        char Final;
        unsigned char Scan;
    } Letters[] = {{'A', ScanUp},  {'B', ScanDown},   {'H', ScanHome},    {'F', ScanEnd},
                   {'K', ScanEnd}, {'V', ScanPageUp}, {'U', ScanPageDown}};
    for (const auto& letter : Letters) {
        if (letter.Final == final) {
            return letter.Scan;
        }
    }
    if (final != '~') {
        return 0;
    }
    // A modifier after the key's number (xterm's ESC [ 5 ; 2 ~ for Shift Page Up) is ignored.
    const std::string_view number = parameters.substr(0, parameters.find(';'));
    const struct
    {
        std::string_view Number;
        unsigned char Scan;
    } Keys[] = {{"18", ScanF7},    {"19", ScanF8},      {"21", ScanF10},
                {"5", ScanPageUp}, {"6", ScanPageDown}, {"1", ScanHome},
                {"7", ScanHome},   {"4", ScanEnd},      {"8", ScanEnd}};
    for (const auto& key : Keys) {
        if (key.Number == number) {
            return key.Scan;
        }
    }
    return 0;
}

// Row and column of ESC [ row ; column R; a report with other parameters stays no report.
void ReadCursorReport(std::string_view parameters, DecodedKey& key)
{
    const std::size_t separator = parameters.find(';');
    if (separator == std::string_view::npos) {
        return;
    }
    const int row = ReportNumber(parameters.substr(0, separator));
    const int column = ReportNumber(parameters.substr(separator + 1));
    if (row > 0 && column > 0) {
        key.ReportRow = row;
        key.ReportColumn = column;
    }
}

// The number of one to four digits; 0 for anything else.
int ReportNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > LongestReportNumber) {
        return 0;
    }
    int number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        number = number * 10 + (digit - '0');
    }
    return number;
}

// One UTF-8 character as its code page 437 character. A byte that begins no character, and a
// sequence that breaks off, are dropped up to the byte that breaks it.
DecodedKey DecodeUtf8(std::string_view bytes, bool timedOut)
{
    const auto first = static_cast<unsigned char>(bytes[0]);
    const Utf8Lead* lead = nullptr;
    for (const Utf8Lead& candidate : Utf8Leads) {
        if (first >= candidate.First && first <= candidate.Last) {
            lead = &candidate;
        }
    }
    if (lead == nullptr) {
        return {1, ""};
    }
    std::uint32_t code = first & (0xFF >> (lead->Length + 1));
    for (std::size_t at = 1; at < lead->Length; ++at) {
        if (at == bytes.size()) {
            return {timedOut ? at : 0, ""};
        }
        const auto next = static_cast<unsigned char>(bytes[at]);
        const unsigned char low = at == 1 ? lead->SecondLow : 0x80;
        const unsigned char high = at == 1 ? lead->SecondHigh : 0xBF;
        if (next < low || next > high) {
            return {at, ""};
        }
        code = (code << 6) | (next & 0x3F);
    }
    const int character = Cp437FromUnicode(code);
    if (character < 0) {
        return {lead->Length, ""};
    }
    return {lead->Length, std::string(1, static_cast<char>(character))};
}

} // namespace

DecodedKey DecodeKey(std::string_view bytes, bool timedOut)
{
    return Decode(bytes, timedOut, KeyRules{true, false});
}

DecodedKey DecodeCallerKey(std::string_view bytes, bool timedOut, bool utf8)
{
    return Decode(bytes, timedOut, KeyRules{utf8, true});
}
