// The watch socket's messages, the node's details, the peer check and the handed-over watch.
#include "platform/WatchProtocol.h"

#include <algorithm>
#include <charconv>

#include "platform/ConsoleScreen.h"
#include "platform/KeyDecoder.h"

namespace {

std::vector<std::string_view> SplitText(std::string_view text, char separator);
std::optional<long long> NumberOf(std::string_view text);
std::string HexText(std::string_view text);
std::optional<std::string> TextOfHex(std::string_view hex);
void ReadStatusLine(std::string_view line, ScreenModel& screen);

// The parts are views into the text, so the text must outlive them. There is one part more than
// there are separators: an empty text gives one empty part, and two separators side by side give
// an empty part between them. Callers lean on both, taking the first part without a check and
// counting the fields.
std::vector<std::string_view> SplitText(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        // With no separator left, at is npos and substr takes all the rest, which is the last
        // part.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// A whole number in decimal digits (a leading minus allowed); none for anything else.
std::optional<long long> NumberOf(std::string_view text)
{
    long long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, since from_chars stops quietly at the first other
    // character: "12x" would read as 12. A leading blank or plus and a number too large for long
    // long give none as well.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Two hexadecimal digits a byte, so that a name of any bytes stays one field of the frame.
std::string HexText(std::string_view text)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
        // Without the cast a byte from 0x80 up could be negative where char is signed, and the
        // shifted value would index before the digits. The byte 0x41 becomes "41".
        hex += Digits[static_cast<unsigned char>(c) >> 4];
        hex += Digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::optional<std::string> TextOfHex(std::string_view hex)
{
    std::string text;
    // The bound keeps each two-digit read inside the view; a single digit left at the end is
    // caught after the loop.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        unsigned value = 0;
        const auto [end, failure] =
            std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
        if (failure != std::errc() || end != hex.data() + at + 2) {
            return std::nullopt;
        }
        text += static_cast<char>(value);
    }
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    return text;
}

// "24 <name> <minutes> <rate>", each text in hexadecimal: what the status rows say. A line of
// another form leaves the screen without it.
void ReadStatusLine(std::string_view line, ScreenModel& screen)
{
    const std::vector<std::string_view> fields = SplitText(line, ' ');
    // An empty name, time or rate still counts as a field, since its hexadecimal text is empty and
    // the split keeps empty parts: "24  3130 39" has four fields, the second of them empty.
    const std::optional<long long> first = fields.size() == 4 ? NumberOf(fields[0]) : std::nullopt;
    // The status rows must start below the text window and on the screen, so the window has to be
    // set in the screen before this runs.
    if (!first || *first <= screen.WindowBottom || *first > ScreenRows) {
        return;
    }
    const std::optional<std::string> name = TextOfHex(fields[1]);
    const std::optional<std::string> minutes = TextOfHex(fields[2]);
    const std::optional<std::string> rate = TextOfHex(fields[3]);
    // The status is set whole or not at all; one unreadable field leaves the screen's own value in
    // place.
    if (name && minutes && rate) {
        screen.Status = {static_cast<int>(*first), *name, *minutes, *rate};
    }
}

} // namespace

std::string WatchSocketName(int node)
{
    // The clamp keeps the number at two digits: 7 gives "07", 150 gives "99" and a negative node
    // "00".
    const int number = std::clamp(node, 0, 99);
    return "_TANGLO.W" + std::string(1, static_cast<char>('0' + number / 10)) +
           static_cast<char>('0' + number % 10);
}

std::string EncodeWatchMessage(const WatchMessage& message)
{
    return static_cast<char>(message.Kind) + message.Text;
}

std::optional<WatchMessage> DecodeWatchMessage(std::string_view packet)
{
    // An empty packet has no kind byte, and reading its first byte would be undefined.
    if (packet.empty()) {
        return std::nullopt;
    }
    // The cast accepts any byte, known or not; the switch is what lets only the listed kinds
    // through, so a new kind must be added there too.
    const auto kind = static_cast<WatchMessageKind>(packet[0]);
    switch (kind) {
    case WatchMessageKind::Screen:
    case WatchMessageKind::Details:
    case WatchMessageKind::End:
    case WatchMessageKind::Refused:
    case WatchMessageKind::Key:
        return WatchMessage{kind, std::string(packet.substr(1))};
    }
    return std::nullopt;
}

// The screen's text, a line end, and the window's top and bottom rows apart by a blank.
std::string ScreenFrameText(const ScreenModel& screen)
{
    std::string text = ScreenText(screen) + '\n' + std::to_string(screen.WindowTop) + ' ' +
                       std::to_string(screen.WindowBottom);
    const StatusSummary& status = screen.Status;
    // Without status rows the frame ends after the window line, and the reader takes a frame of
    // either length.
    if (status.FirstRow > 0) {
        text += '\n' + std::to_string(status.FirstRow) + ' ' + HexText(status.Name) + ' ' +
                HexText(status.Minutes) + ' ' + HexText(status.Rate);
    }
    return text;
}

ScreenModel ScreenFromFrame(std::string_view text)
{
    // The screen's text has 4 digits a cell and 6 for the cursor.
    constexpr std::size_t ScreenTextSize = ScreenRows * ScreenColumns * 4 + 6;
    const std::size_t end = text.find('\n');
    // This also catches a text without a line end, since npos is never the expected size;
    // ScreenFromText gets only a text of the full length.
    if (end != ScreenTextSize) {
        return {};
    }
    ScreenModel screen = ScreenFromText(text.substr(0, end));
    const std::vector<std::string_view> lines = SplitText(text.substr(end + 1), '\n');
    if (lines.size() > 2) {
        return {};
    }
    const std::vector<std::string_view> window = SplitText(lines[0], ' ');
    const std::optional<long long> top = window.size() == 2 ? NumberOf(window[0]) : std::nullopt;
    const std::optional<long long> bottom = window.size() == 2 ? NumberOf(window[1]) : std::nullopt;
    // The range is checked on the wide numbers, before they are narrowed to int.
    if (!top || !bottom || *top < 1 || *top > *bottom || *bottom > ScreenRows) {
        return {};
    }
    screen.WindowTop = static_cast<int>(*top);
    screen.WindowBottom = static_cast<int>(*bottom);
    // This comes after the window is set, because the status row is checked against WindowBottom.
    // A bad status line costs only the status, while a bad window line costs the whole screen.
    if (lines.size() == 2) {
        ReadStatusLine(lines[1], screen);
    }
    return screen;
}

WatchMessage WatchKeyMessage(SysopKey key)
{
    const unsigned char scan = key == SysopKey::AddMinute        ? ScanF7
                               : key == SysopKey::SubtractMinute ? ScanF8
                                                                 : ScanF10;
    return {WatchMessageKind::Key, std::string(1, static_cast<char>(scan))};
}

SysopKey WatchedSysopKey(const WatchMessage& message)
{
    if (message.Kind != WatchMessageKind::Key || message.Text.size() != 1) {
        return SysopKey::None;
    }
    switch (static_cast<unsigned char>(message.Text[0])) {
    case ScanF7:
        return SysopKey::AddMinute;
    case ScanF8:
        return SysopKey::SubtractMinute;
    case ScanF10:
        return SysopKey::ForceOff;
    default:
        return SysopKey::None;
    }
}

std::string WatchDetailsText(const WatchDetails& details)
{
    return std::to_string(details.Node) + '\t' + details.Caller + '\t' + details.Program + '\t' +
           std::to_string(details.MinutesLeft) + '\t' + details.Since;
}

std::optional<WatchDetails> WatchDetailsFromText(std::string_view text)
{
    const std::vector<std::string_view> fields = SplitText(text, '\t');
    // A tab inside one of the texts would make a sixth field, and the whole text would then be
    // refused. The minutes may be negative, but the node must be 1 to 99.
    if (fields.size() != 5) {
        return std::nullopt;
    }
    const std::optional<long long> node = NumberOf(fields[0]);
    const std::optional<long long> minutes = NumberOf(fields[3]);
    if (!node || !minutes || *node < 1 || *node > 99) {
        return std::nullopt;
    }
    return WatchDetails{static_cast<int>(*node), std::string(fields[1]), std::string(fields[2]),
                        static_cast<long>(*minutes), std::string(fields[4])};
}

bool PeerMayWatch(const PeerCredentials& peer, unsigned doorUser,
                  std::optional<unsigned> watchGroup)
{
    // These two may watch whatever the group setting says, even with no group at all.
    if (peer.Uid == doorUser || peer.Uid == 0) {
        return true;
    }
    if (!watchGroup) {
        return false;
    }
    // The primary group is compared on its own, as the list of further groups need not contain it.
    return peer.Gid == *watchGroup ||
           std::find(peer.Groups.begin(), peer.Groups.end(), *watchGroup) != peer.Groups.end();
}

std::optional<unsigned> WatchGroupId(std::string_view setting, std::string_view groupFile)
{
    // Without this, an empty setting would match a group line whose name is empty.
    if (setting.empty()) {
        return std::nullopt;
    }
    // A setting that is a number is taken as the id itself and is never looked up as a name.
    if (const std::optional<long long> number = NumberOf(setting)) {
        // The bounds come before the cast, which would wrap -1 to 0xFFFFFFFF; that value is
        // refused as well.
        if (*number < 0 || *number > 0xFFFFFFFELL) {
            return std::nullopt;
        }
        return static_cast<unsigned>(*number);
    }
    // name:password:gid:members, one group a line.
    for (const std::string_view line : SplitText(groupFile, '\n')) {
        const std::vector<std::string_view> fields = SplitText(line, ':');
        if (fields.size() >= 3 && fields[0] == setting) {
            const std::optional<long long> gid = NumberOf(fields[2]);
            // A line of the right name with an unusable id does not end the search; a later line
            // of that name may still give one.
            if (gid && *gid >= 0 && *gid <= 0xFFFFFFFELL) {
                return static_cast<unsigned>(*gid);
            }
        }
    }
    return std::nullopt;
}

// "listener inode since watcher ...", apart by blanks.
std::string HandedWatchText(const HandedWatch& watch)
{
    // A listener 5 with inode 1234, start 1700000000 and watchers 7 and 8 reads "5 1234 1700000000
    // 7 8".
    std::string text = std::to_string(watch.Listener) + ' ' + std::to_string(watch.Inode) + ' ' +
                       std::to_string(watch.Since);
    for (const int fd : watch.Watchers) {
        text += ' ' + std::to_string(fd);
    }
    return text;
}

std::optional<HandedWatch> HandedWatchFromText(std::string_view text)
{
    const std::vector<std::string_view> fields = SplitText(text, ' ');
    // Three fields are a watch with no watchers yet, which is valid.
    if (fields.size() < 3) {
        return std::nullopt;
    }
    std::vector<long long> numbers;
    for (const std::string_view field : fields) {
        const std::optional<long long> number = NumberOf(field);
        // One bad field refuses the whole list, and a negative one counts as bad, so a listener of
        // -1 never comes back from a text.
        if (!number || *number < 0) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    const auto descriptor = [](long long number) { return number <= 1 << 20; };
    // Only the listener and the watchers are held to the descriptor bound, 1048576, which makes
    // their casts to int fit; the inode and the start time at places 1 and 2 may be larger.
    if (!descriptor(numbers[0]) || !std::all_of(numbers.begin() + 3, numbers.end(), descriptor)) {
        return std::nullopt;
    }
    HandedWatch watch;
    watch.Listener = static_cast<int>(numbers[0]);
    watch.Inode = static_cast<unsigned long long>(numbers[1]);
    watch.Since = numbers[2];
    for (auto at = numbers.begin() + 3; at != numbers.end(); ++at) {
        watch.Watchers.push_back(static_cast<int>(*at));
    }
    return watch;
}
