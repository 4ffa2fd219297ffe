// The caller's terminal as the door meets it: its keys, read ahead until an escape sequence or
// a UTF-8 character is whole, and its code page, learnt once at the start of a visit.
#include "door/terminal/CallerTerminal.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "door/terminal/VisitState.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/Failures.h"
#include "platform/KeyDecoder.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

namespace {

constexpr char Escape = '\x1b';
// How long the rest of an escape sequence may take to follow its ESC. The local keyboard waits
// 50 ms; over a network, or a slow serial link, an ESC and its "[" may come in reads that far
// apart, and a lone ESC (which leaves the help viewer) is only that much late.
constexpr double CallerSequenceSeconds = 0.5;
// How long the start of a visit waits for the terminal's answer to its question. A terminal
// that does not answer (and so is taken for code page 437) delays the visit this much.
constexpr double AnswerSeconds = 2;
// Typed bytes kept while the terminal is asked at the most; a caller who sends more than this
// meanwhile (a paste) ends the asking, and the terminal is taken for code page 437.
constexpr std::size_t MostBytesKept = 4096;
// The question: at the start of the row, the cursor's position, a character of two bytes in
// UTF-8 (é), and the position again. A UTF-8 terminal shows one character and moves one column;
// a code page 437 terminal shows two ("├⌐") and moves two.
const std::string_view CharsetQuestion = "\r\x1b[6n\xc3\xa9\x1b[6n";
// Afterwards the row is blanked again, whatever the terminal showed of the question.
const std::string_view CharsetQuestionCleared = "\r\x1b[K";

struct CursorReport
{
    int Row = 0;
    int Column = 0;
};

bool CallerByteWaits(bool lineLook);
bool BeginsSequence(char byte, bool utf8);
bool IsPlainKeyByte(char byte, bool utf8);
LineCharset AskTerminal(KeysAhead& ahead, const VisitState& visit);
void KeepLocalKeys(KeysAhead& ahead);
void ReadAnswerBytes(KeysAhead& ahead, const VisitState& visit, std::vector<CursorReport>& reports);
void TakeCursorReports(std::string& bytes, std::vector<CursorReport>& reports);
std::string LowerCase(std::string text);

bool CallerByteWaits(bool lineLook)
{
    return lineLook ? BytesWaiting() != 0 : ReceivedBytesBuffered();
}

// A byte that may be the first of a key of several bytes.
bool BeginsSequence(char byte, bool utf8)
{
    return byte == Escape || (utf8 && static_cast<unsigned char>(byte) >= 0x80);
}

// A byte that is a printable key by itself (DEL is backspace, a control key).
bool IsPlainKeyByte(char byte, bool utf8)
{
    const auto code = static_cast<unsigned char>(byte);
    return code >= ' ' && code != 0x7F && !BeginsSequence(byte, utf8);
}

// Sends the question and waits for the two cursor position reports, at most AnswerSeconds.
// Meanwhile the keys typed on either keyboard are kept for the first input; the sysop's keys
// wait for the dialogue's first safe point, and a hang-up ends the visit.
LineCharset AskTerminal(KeysAhead& ahead, const VisitState& visit)
{
    SendText(CharsetQuestion);
    const double deadline = VisitNow(visit) + AnswerSeconds;
    std::vector<CursorReport> reports;
    for (;;) {
        if (HangupSignalled()) {
            throw CarrierDropped{};
        }
        KeepLocalKeys(ahead);
        ReadAnswerBytes(ahead, visit, reports);
        const double now = VisitNow(visit);
        if (reports.size() >= 2 || now >= deadline || ahead.CallerBytes.size() >= MostBytesKept) {
            break;
        }
        WaitForInput(deadline - now, true);
    }
    SendText(CharsetQuestionCleared);
    const bool oneColumn = reports.size() >= 2 && reports[1].Row == reports[0].Row &&
                           reports[1].Column == reports[0].Column + 1;
    return oneColumn ? LineCharset::Utf8 : LineCharset::Cp437;
}

void KeepLocalKeys(KeysAhead& ahead)
{
    for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey()) {
        ahead.LocalKeys.push_back(key);
    }
}

// Reads what the caller's line holds: the reports are taken out, the rest is kept as typed.
void ReadAnswerBytes(KeysAhead& ahead, const VisitState& visit, std::vector<CursorReport>& reports)
{
    if (BytesWaiting() == 0) {
        return;
    }
    if (ahead.CallerBytes.empty()) {
        ahead.CallerBytesSince = VisitNow(visit);
    }
    while (ahead.CallerBytes.size() < MostBytesKept && BytesWaiting() != 0) {
        ahead.CallerBytes += static_cast<char>(ReadByte());
    }
    TakeCursorReports(ahead.CallerBytes, reports);
}

// The reports among the bytes, taken out of them; a sequence not yet whole stays for the next
// look. The bytes are walked as code page 437, which keeps a UTF-8 character whole for later.
void TakeCursorReports(std::string& bytes, std::vector<CursorReport>& reports)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const DecodedKey key = DecodeCallerKey(std::string_view(bytes).substr(at), false, false);
        if (key.Used == 0) {
            return;
        }
        if (key.ReportRow > 0) {
            reports.push_back({key.ReportRow, key.ReportColumn});
            bytes.erase(at, key.Used);
        } else {
            at += key.Used;
        }
    }
}

std::string LowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

std::string TakeCallerKey(KeysAhead& ahead, const VisitState& visit, bool lineLook)
{
    const bool utf8 = CurrentLineCharset() == LineCharset::Utf8;
    for (;;) {
        if (ahead.CallerBytes.empty()) {
            if (!CallerByteWaits(lineLook)) {
                return "";
            }
            const char byte = static_cast<char>(ReadByte());
            if (!BeginsSequence(byte, utf8)) {
                // A key of one byte, as nearly every key is (DEL is backspace).
                return DecodeCallerKey(std::string_view(&byte, 1), false, utf8).Key;
            }
            ahead.CallerBytes.assign(1, byte);
            ahead.CallerBytesSince = VisitNow(visit);
        }
        DecodedKey key = DecodeCallerKey(ahead.CallerBytes, false, utf8);
        if (key.Used == 0) {
            // Whatever has arrived of the rest is read before the key is decided.
            if (CallerByteWaits(lineLook)) {
                ahead.CallerBytes += static_cast<char>(ReadByte());
                continue;
            }
            if (VisitNow(visit) - ahead.CallerBytesSince < CallerSequenceSeconds) {
                return "";
            }
            key = DecodeCallerKey(ahead.CallerBytes, true, utf8);
        }
        ahead.CallerBytes.erase(0, key.Used);
        if (!ahead.CallerBytes.empty()) {
            ahead.CallerBytesSince = VisitNow(visit);
        }
        if (!key.Key.empty()) {
            return key.Key;
        }
    }
}

std::string TakeCallerPlainKeys(KeysAhead& ahead, std::size_t most)
{
    if (!ahead.CallerBytes.empty()) {
        return {};
    }
    const bool utf8 = CurrentLineCharset() == LineCharset::Utf8;
    const std::string_view bytes = ReceivedBytesAhead();
    std::size_t count = 0;
    while (count < most && count < bytes.size() && IsPlainKeyByte(bytes[count], utf8)) {
        ++count;
    }
    std::string keys(bytes.substr(0, count));
    TakeReceivedBytes(count);
    return keys;
}

double CallerKeyTimeout(const KeysAhead& ahead, double now)
{
    if (ahead.CallerBytes.empty()) {
        return -1;
    }
    return std::max(0.0, ahead.CallerBytesSince + CallerSequenceSeconds - now);
}

void KeepKeysTypedMeanwhile(KeysAhead& ahead, const VisitState& visit)
{
    KeepLocalKeys(ahead);
    if (visit.LocalMode) {
        return;
    }
    if (ahead.CallerBytes.empty() && BytesWaiting() != 0) {
        ahead.CallerBytesSince = VisitNow(visit);
    }
    while (BytesWaiting() != 0) {
        const char byte = static_cast<char>(ReadByte());
        if (ahead.CallerBytes.size() < MostBytesKept) {
            ahead.CallerBytes += byte;
        }
    }
}

std::string TakeLocalKey(KeysAhead& ahead)
{
    std::deque<std::string>& kept = ahead.LocalKeys;
    if (kept.empty()) {
        return ReadLocalKey();
    }
    std::string key = std::move(kept.front());
    kept.pop_front();
    return key;
}

void ChooseCallerCharset(KeysAhead& ahead, const CallerOutput& output, const VisitState& visit)
{
    if (visit.LocalMode) {
        return;
    }
    const std::string name = "TANGLO_CHARSET" + std::to_string(visit.ComPort);
    const std::string value = LowerCase(EnvironmentValue(name).value_or("auto"));
    LineCharset charset = LineCharset::Cp437;
    if (value == "utf8" || value == "utf-8") {
        charset = LineCharset::Utf8;
    } else if (value != "cp437" && output.AnsiOn) {
        charset = AskTerminal(ahead, visit);
    }
    SetLineCharset(charset);
    SetEnvironmentValue(name, charset == LineCharset::Utf8 ? "utf8" : "cp437");
}
