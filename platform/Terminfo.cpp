// A compiled terminfo entry's colours, and the places of a terminal's entry.
#include "platform/Terminfo.h"

#include <cstdint>

namespace {

constexpr int LegacyMagic = 0432;    // numbers of two bytes
constexpr int ExtendedMagic = 01036; // numbers of four bytes
constexpr std::size_t HeaderSize = 12;
constexpr std::size_t ColoursNumber = 13; // max_colors
constexpr std::size_t ReverseString = 34; // enter_reverse_mode
constexpr const char* SystemPlaces[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

int ShortAt(std::string_view bytes, std::size_t at);
long NumberAt(std::string_view bytes, std::size_t at, std::size_t size);
void AddPlace(std::vector<std::string>& files, std::string_view directory, std::string_view name);

// A little-endian signed 16-bit number; -1 past the end.
int ShortAt(std::string_view bytes, std::size_t at)
{
    // Header fields, numbers and string offsets are read through this bound, so a cut-off entry
    // gives -1, the same value the format uses for an absent capability, and callers need one test
    // for both.
    if (at + 2 > bytes.size()) {
        return -1;
    }
    // Each byte goes through unsigned char first, since a signed char of 128 or more would fill
    // the upper bits with ones.
    const auto value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                  (static_cast<unsigned char>(bytes[at + 1]) << 8));
    return static_cast<std::int16_t>(value);
}

// A little-endian signed number of two or four bytes, by the entry's format; -1 past the end.
long NumberAt(std::string_view bytes, std::size_t at, std::size_t size)
{
    if (size == 2) {
        return ShortAt(bytes, at);
    }
    if (at + 4 > bytes.size()) {
        return -1;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

void AddPlace(std::vector<std::string>& files, std::string_view directory, std::string_view name)
{
    static const char Digits[] = "0123456789abcdef";
    // The name must not be empty, which TerminfoFiles checks. Being unsigned, the byte gives two
    // digit indexes from 0 to 15.
    const auto first = static_cast<unsigned char>(name[0]);
    const std::string base = std::string(directory) + "/";
    files.push_back(base + static_cast<char>(first) + "/" + std::string(name));
    // For xterm the two files are x/xterm and 78/xterm below the directory.
    files.push_back(base + Digits[first >> 4] + Digits[first & 15] + "/" + std::string(name));
}

} // namespace

TerminalColours ColoursOfTerminfoEntry(std::string_view entry)
{
    const int magic = ShortAt(entry, 0);
    if (magic != LegacyMagic && magic != ExtendedMagic) {
        return TerminalColours::Eight;
    }
    // Only the numbers widen in the extended format; the header fields and string offsets stay two
    // bytes.
    const std::size_t numberSize = magic == LegacyMagic ? 2 : 4;
    const int namesSize = ShortAt(entry, 2);
    const int booleans = ShortAt(entry, 4);
    const int numbers = ShortAt(entry, 6);
    const int strings = ShortAt(entry, 8);
    if (namesSize < 0 || booleans < 0 || numbers < 0 || strings < 0) {
        return TerminalColours::Eight;
    }
    // The names and the boolean flags take one byte each. With 41 bytes of names and 38 flags the
    // sum is 91, so the numbers start at 92.
    std::size_t at = HeaderSize + static_cast<std::size_t>(namesSize + booleans);
    at += at % 2; // the numbers begin on an even byte
    // An entry may hold fewer numbers than this index needs; without the test, bytes of the string
    // offsets would be taken for a colour count. From 92, the count stands at 118 in the legacy
    // format and at 144 in the extended one.
    const long colours = static_cast<std::size_t>(numbers) > ColoursNumber
                             ? NumberAt(entry, at + ColoursNumber * numberSize, numberSize)
                             : -1;
    if (colours >= 16) {
        return TerminalColours::Sixteen;
    }
    if (colours >= 8) {
        return TerminalColours::Eight;
    }
    // The string offsets follow the numbers directly. A negative offset means that the entry lacks
    // the string.
    const std::size_t offsets = at + static_cast<std::size_t>(numbers) * numberSize;
    const bool reverse = static_cast<std::size_t>(strings) > ReverseString &&
                         ShortAt(entry, offsets + ReverseString * 2) >= 0;
    return reverse ? TerminalColours::Reverse : TerminalColours::None;
}

std::vector<std::string> TerminfoFiles(std::string_view name, const TerminfoSetting& setting)
{
    std::vector<std::string> files;
    // This comes before any path is built: a slash or a leading dot could lead out of the
    // directories, and AddPlace reads the first character.
    if (name.empty() || name.find('/') != std::string_view::npos || name[0] == '.') {
        return files;
    }
    const auto system = [&files, name] {
        for (const char* place : SystemPlaces) {
            AddPlace(files, place, name);
        }
    };
    if (setting.Terminfo != nullptr && *setting.Terminfo != '\0') {
        AddPlace(files, setting.Terminfo, name);
    }
    if (setting.Home != nullptr && *setting.Home != '\0') {
        AddPlace(files, std::string(setting.Home) + "/.terminfo", name);
    }
    // An empty element stands for the system's places at that point of the order, so "a::b" gives
    // a, the system's places, then b. The closing call adds them again, and repeated paths stay in
    // the list.
    if (setting.TerminfoDirs != nullptr) {
        std::string_view dirs = setting.TerminfoDirs;
        for (;;) {
            const std::size_t colon = dirs.find(':');
            const std::string_view dir = dirs.substr(0, colon);
            if (dir.empty()) {
                system();
            } else {
                AddPlace(files, dir, name);
            }
            // Tested only after the directory was added, so that the last element, which has no
            // colon after it, is not lost.
            if (colon == std::string_view::npos) {
                break;
            }
            dirs.remove_prefix(colon + 1);
        }
    }
    system();
    return files;
}
