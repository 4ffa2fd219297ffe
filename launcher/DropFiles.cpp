// The drop files that the launcher converts for the game: DORINFO files as the BBS software in
// use writes them, DOOR32.SYS, and the DOOR.SYS-style lines made from either.
#include "launcher/DropFiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Failures.h"
#include "platform/RunTimeText.h"

namespace {

constexpr int TypeMismatch = 13;
constexpr int InputPastEnd = 62;

// The DOOR.SYS lines under construction, numbered 1 to 60 (entry 0 unused).
using DoorSysLines = std::array<std::string, DoorSysLineCount + 1>;

bool IsWholeNumber(std::string_view text);
std::string SecondsText(std::string_view minutes);
std::vector<std::string> Numbered(const DoorSysLines& lines);
void FillRateLines(DoorSysLines& lines, const std::string& rateLine);
std::string CheckedNumber(const std::vector<std::string>& lines, std::size_t number,
                          std::string_view what, std::string_view path);

// Digits, with a "-" before them allowed.
bool IsWholeNumber(std::string_view text)
{
    if (!text.empty() && text[0] == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole seconds of a number of minutes. They are taken at the run-time's precision of 7
// significant digits, so that a fraction of a minute such as 0.35 gives its 21 seconds rather
// than 20.999999...
std::string SecondsText(std::string_view minutes)
{
    return WithoutBlanks(std::floor(Val(NumberText(Val(minutes) * 60))));
}

std::vector<std::string> Numbered(const DoorSysLines& lines)
{
    return std::vector<std::string>(lines.begin() + 1, lines.end());
}

// The DORINFO rate line, such as "2400 BAUD,N,8,1" or the bare "57600" that some software
// writes: the port of a local caller, the connect rate and the data bits. A line without the
// ",N,8,1" part is 8 data bits without parity at its rate.
void FillRateLines(DoorSysLines& lines, const std::string& rateLine)
{
    if (rateLine.rfind('0', 0) == 0) {
        lines[1] = "COM0:";
    }
    const std::size_t rateEnd = rateLine.find_first_of("Bb,");
    lines[2] = WithoutBlanks(Val(rateLine.substr(0, rateEnd)));
    if (rateLine.find(',') == std::string::npos) {
        lines[3] = "8";
        return;
    }
    const std::string lastFive = rateLine.substr(rateLine.size() < 5 ? 0 : rateLine.size() - 5);
    lines[3] = lastFive.size() >= 3 ? lastFive.substr(2, 1) : "";
}

// Line number (from 1) of a DOOR32.SYS, which must be a whole number.
std::string CheckedNumber(const std::vector<std::string>& lines, std::size_t number,
                          std::string_view what, std::string_view path)
{
    std::string value = Trimmed(lines[number - 1]);
    if (!IsWholeNumber(value)) {
        RaiseRunTimeError(TypeMismatch, path,
                          "type mismatch: DOOR32.SYS line " +
                              DigitsText(static_cast<long>(number)) + " (" + std::string(what) +
                              ") is \"" + value + "\", not a number");
    }
    return value;
}

} // namespace

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string WithoutBlanks(double value)
{
    std::string text = NumberText(value);
    if (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
    }
    return text;
}

std::vector<std::string> DorinfoFileNames(int node, std::string_view nodeText)
{
    std::vector<std::string> suffixes;
    suffixes.emplace_back(nodeText.empty() ? "1" : std::string(1, nodeText.back()));
    if (node >= 10) {
        static const char Digits[] = "0123456789ABCDEF";
        std::string hex;
        for (int rest = node; rest > 0; rest /= 16) {
            hex.insert(hex.begin(), Digits[rest % 16]);
        }
        suffixes.push_back(hex);
    }
    if (node >= 11 && node <= 36) {
        suffixes.emplace_back(1, static_cast<char>('A' + node - 11));
    }
    suffixes.emplace_back("1");
    std::vector<std::string> names;
    for (const std::string& suffix : suffixes) {
        const std::string name = "DORINFO" + suffix + ".DEF";
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> DoorSysFromDorinfo(const std::vector<std::string>& dorinfo,
                                            std::string_view nodeText, std::string_view path)
{
    if (dorinfo.size() < DorinfoLineCount) {
        RaiseRunTimeError(InputPastEnd, path, "input past end of file");
    }
    DoorSysLines lines{};
    lines[21] = "24";
    const std::size_t first = nodeText.find_first_not_of('0');
    lines[4] = first == std::string_view::npos ? "0" : std::string(nodeText.substr(first));
    // The texts taken over as they are come from outside: each is characters only, so that
    // none of them reaches a screen as a control.
    lines[14] = PrintableText(dorinfo[0]);
    lines[35] = PrintableText(dorinfo[1]);
    lines[1] = PrintableText(dorinfo[3]);
    if (lines[1].empty() || lines[1].back() != ':') {
        lines[1] += ':';
    }
    FillRateLines(lines, dorinfo[4]);
    // Software that knows only a handle writes it as the first and the last name alike.
    lines[10] = PrintableText(dorinfo[6]);
    if (!dorinfo[7].empty() && dorinfo[7] != dorinfo[6]) {
        lines[10] += " " + PrintableText(dorinfo[7]);
    }
    lines[11] = PrintableText(dorinfo[8]);
    lines[20] = Val(dorinfo[9]) > 0 ? "GR" : "NG";
    lines[15] = PrintableText(dorinfo[10]);
    lines[19] = PrintableText(dorinfo[11]);
    lines[18] = SecondsText(dorinfo[11]);
    return Numbered(lines);
}

Door32Record ReadDoor32(const std::vector<std::string>& lines, std::string_view path)
{
    if (lines.size() < Door32LineCount) {
        RaiseRunTimeError(InputPastEnd, path,
                          "input past end of file: a DOOR32.SYS has 11 lines, this one " +
                              DigitsText(static_cast<long>(lines.size())));
    }
    Door32Record record;
    const std::string lineType = Trimmed(lines[0]);
    if (lineType != "0" && lineType != "1" && lineType != "2") {
        RaiseRunTimeError(TypeMismatch, path,
                          "type mismatch: DOOR32.SYS line 1 (the line type) is \"" + lineType +
                              "\", not 0, 1 or 2");
    }
    record.LineType = static_cast<Door32LineType>(lineType[0] - '0');
    const std::string handle = CheckedNumber(lines, 2, "the line's handle", path);
    // A handle too long for a descriptor names none.
    record.Handle = handle.size() > 9 ? -1 : std::stol(handle);
    record.Rate = CheckedNumber(lines, 3, "the rate", path);
    // The texts come from outside: characters only, so that none reaches a screen as a control.
    record.BbsId = PrintableText(Trimmed(lines[3]));
    record.RealName = PrintableText(Trimmed(lines[5]));
    record.Alias = PrintableText(Trimmed(lines[6]));
    if (record.RealName.empty() && record.Alias.empty()) {
        RaiseRunTimeError(TypeMismatch, path,
                          "type mismatch: DOOR32.SYS lines 6 and 7 name no caller");
    }
    record.SecurityLevel = PrintableText(Trimmed(lines[7]));
    record.MinutesLeft = CheckedNumber(lines, 9, "the minutes left", path);
    record.Emulation = CheckedNumber(lines, 10, "the emulation", path);
    record.Node = CheckedNumber(lines, 11, "the node", path);
    return record;
}

std::vector<std::string> DoorSysFromDoor32(const Door32Record& record, bool localCaller)
{
    DoorSysLines lines{};
    lines[1] = localCaller ? "COM0:" : "COM1:";
    lines[2] = WithoutBlanks(Val(record.Rate));
    lines[3] = "8";
    lines[4] = WithoutBlanks(Val(record.Node));
    lines[10] = record.Alias.empty() ? record.RealName : record.Alias;
    lines[15] = record.SecurityLevel;
    lines[18] = SecondsText(record.MinutesLeft);
    lines[19] = WithoutBlanks(Val(record.MinutesLeft));
    lines[20] = Val(record.Emulation) == 0 ? "NG" : "GR";
    lines[21] = "24";
    lines[36] = record.Alias;
    return Numbered(lines);
}
