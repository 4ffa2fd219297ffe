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
// A cursor position report has no more bytes than this (ESC [, two numbers of four digits, ";"
// and "R").
constexpr std::size_t MostReportBytes = 12;
// What is sent while an answer is awaited is kept up to this much, for sending again: a screen
// of the door with its colours is a few kilobytes.
constexpr std::size_t MostScreenBytes = 16384;

bool CallerByteWaits(bool lineLook);
bool BeginsSequence(char byte, bool utf8);
bool IsPlainKeyByte(char byte, bool utf8);
bool MayBeReportStart(std::string_view bytes);
double SequencePatience(const KeysAhead& ahead);
TerminalAnswer AnswerOfReports(const std::vector<CursorReport>& reports);
LineCharset CharsetOfAnswer(TerminalAnswer answer);
std::string CharsetSettingName(const VisitState& visit);
void SetCallerCharset(const VisitState& visit, LineCharset charset);
void SendQuestion();
TerminalAnswer AskTerminal(KeysAhead& ahead, const VisitState& visit);
void AskWithoutWaiting(KeysAhead& ahead, const VisitState& visit, TerminalAnswer remembered);
void AwaitAnswer(KeysAhead& ahead, const VisitState& visit, TerminalAnswer remembered);
void KeepLocalKeys(KeysAhead& ahead);
void ReadAnswerBytes(KeysAhead& ahead, const VisitState& visit);
void TakeCursorReports(std::string& bytes, std::vector<CursorReport>& reports);
void SwitchCharset(const VisitState& visit, LineCharset charset);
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

// Whether the bytes may be the beginning of a cursor position report (ESC [ row ; column R)
// that the rest has still to complete.
bool MayBeReportStart(std::string_view bytes)
{
    if (bytes.empty() || bytes[0] != Escape || bytes.size() > MostReportBytes) {
        return false;
    }
    if (bytes.size() >= 2 && bytes[1] != '[') {
        return false;
    }
    int separators = 0;
    for (const char c : bytes.substr(std::min<std::size_t>(bytes.size(), 2))) {
        if (c == ';' && ++separators == 1) {
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// How long the caller's unfinished key may wait for the rest of its bytes. While an answer is
// awaited, what may be the start of one of its reports waits longer, since the line may have
// split the report anywhere (and a report is never typed: nobody pauses within one): a lone ESC
// until the answer's deadline, the beginning of a report for as long again.
double SequencePatience(const KeysAhead& ahead)
{
    const AwaitedAnswer& answer = ahead.Answer;
    if (!answer.Awaited || !MayBeReportStart(ahead.CallerBytes)) {
        return CallerSequenceSeconds;
    }
    if (ahead.CallerBytes.size() >= 2) {
        return AnswerSeconds;
    }
    return std::max(CallerSequenceSeconds, answer.AskedAt + AnswerSeconds - ahead.CallerBytesSince);
}

// Two reports on one row, one column apart: "é" took one column, as on a UTF-8 terminal.
TerminalAnswer AnswerOfReports(const std::vector<CursorReport>& reports)
{
    if (reports.size() < 2) {
        return TerminalAnswer::None;
    }
    const bool oneColumn =
        reports[1].Row == reports[0].Row && reports[1].Column == reports[0].Column + 1;
    return oneColumn ? TerminalAnswer::Utf8 : TerminalAnswer::Cp437;
}

LineCharset CharsetOfAnswer(TerminalAnswer answer)
{
    return answer == TerminalAnswer::Utf8 ? LineCharset::Utf8 : LineCharset::Cp437;
}

std::string CharsetSettingName(const VisitState& visit)
{
    return "TANGLO_CHARSET" + std::to_string(visit.ComPort);
}

// The line's code page, and the setting that the next program of the visit takes it from.
void SetCallerCharset(const VisitState& visit, LineCharset charset)
{
    SetLineCharset(charset);
    SetEnvironmentValue(CharsetSettingName(visit), charset == LineCharset::Utf8 ? "utf8" : "cp437");
}

// The question's bytes go as they are, whatever code page the line has.
void SendQuestion()
{
    SetLineCharset(LineCharset::Cp437);
    SendText(CharsetQuestion);
}

// Sends the question and waits for the two cursor position reports, at most AnswerSeconds.
// Meanwhile the keys typed on either keyboard are kept for the first input; the sysop's keys
// wait for the dialogue's first safe point, and a hang-up ends the visit. Without a whole answer
// by then, the visit goes on awaiting it.
TerminalAnswer AskTerminal(KeysAhead& ahead, const VisitState& visit)
{
    SendQuestion();
    ahead.Answer = AwaitedAnswer{true, VisitNow(visit), false, {}, std::nullopt};
    const double deadline = VisitNow(visit) + AnswerSeconds;
    for (;;) {
        if (HangupSignalled()) {
            throw CarrierDropped{};
        }
        KeepLocalKeys(ahead);
        ReadAnswerBytes(ahead, visit);
        const double now = VisitNow(visit);
        if (ahead.Answer.Reports.size() >= 2 || now >= deadline ||
            ahead.CallerBytes.size() >= MostBytesKept) {
            break;
        }
        WaitForInput(deadline - now, true);
    }
    SendText(CharsetQuestionCleared);
    const TerminalAnswer answer = AnswerOfReports(ahead.Answer.Reports);
    if (answer == TerminalAnswer::None) {
        AwaitAnswer(ahead, visit, answer);
        ahead.Answer.DeadlinePassed = true;
    } else {
        ahead.Answer = AwaitedAnswer{};
    }
    return answer;
}

// The question for a caller whose terminal answered before: the visit goes on in the code page
// remembered, and the answer is acted on when it comes.
void AskWithoutWaiting(KeysAhead& ahead, const VisitState& visit, TerminalAnswer remembered)
{
    SendQuestion();
    SendText(CharsetQuestionCleared);
    AwaitAnswer(ahead, visit, remembered);
}

// From here on, the reports are taken out of the caller's keys, and what is sent is kept for
// sending again: the answer tells the terminal's code page where the question stands in what it
// received, before everything sent after it, which is why all of that may need sending again.
void AwaitAnswer(KeysAhead& ahead, const VisitState& visit, TerminalAnswer remembered)
{
    const std::vector<CursorReport> reports = std::move(ahead.Answer.Reports);
    ahead.Answer = AwaitedAnswer{true, VisitNow(visit), false, reports, remembered};
    KeepSentText(MostScreenBytes);
}

void KeepLocalKeys(KeysAhead& ahead)
{
    for (std::string key = ReadLocalKey(); !key.empty(); key = ReadLocalKey()) {
        ahead.LocalKeys.push_back(key);
    }
}

// Reads what the caller's line holds: the reports are taken out, the rest is kept as typed.
void ReadAnswerBytes(KeysAhead& ahead, const VisitState& visit)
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
    TakeCursorReports(ahead.CallerBytes, ahead.Answer.Reports);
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

// The line in the other code page; what the caller's screen shows since it was last cleared
// goes again (after a clear, when its start was lost or no clear came yet), unless it holds no
// character that the two code pages send differently.
void SwitchCharset(const VisitState& visit, LineCharset charset)
{
    SetCallerCharset(visit, charset);
    const std::string screen(SentTextKept());
    const bool differs = std::any_of(screen.begin(), screen.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!differs) {
        return;
    }
    RestartSentText();
    if (screen[0] != '\x0c') {
        SendText(AnsiClearText);
    }
    SendText(screen);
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
            if (VisitNow(visit) - ahead.CallerBytesSince < SequencePatience(ahead)) {
                return "";
            }
            key = DecodeCallerKey(ahead.CallerBytes, true, utf8);
        }
        ahead.CallerBytes.erase(0, key.Used);
        if (!ahead.CallerBytes.empty()) {
            ahead.CallerBytesSince = VisitNow(visit);
        }
        // A report is never a key; while the answer is awaited, it is part of it.
        if (key.ReportRow > 0 && ahead.Answer.Awaited && ahead.Answer.Reports.size() < 2) {
            ahead.Answer.Reports.push_back({key.ReportRow, key.ReportColumn});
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
    return std::max(0.0, ahead.CallerBytesSince + SequencePatience(ahead) - now);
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
    const std::string value =
        LowerCase(EnvironmentValue(CharsetSettingName(visit)).value_or("auto"));
    LineCharset charset = LineCharset::Cp437;
    if (value == "utf8" || value == "utf-8") {
        charset = LineCharset::Utf8;
    } else if (value != "cp437" && output.AnsiOn) {
        const std::optional<TerminalAnswer> remembered =
            RecallTerminalAnswer(visit.GameDir, visit.CallerName);
        if (remembered) {
            AskWithoutWaiting(ahead, visit, *remembered);
            charset = CharsetOfAnswer(*remembered);
        } else {
            const TerminalAnswer answer = AskTerminal(ahead, visit);
            charset = CharsetOfAnswer(answer);
            RememberTerminalAnswer(visit.GameDir, visit.CallerName, answer);
            ahead.Answer.Remembered = answer;
        }
    }
    SetCallerCharset(visit, charset);
}

void SettleAwaitedAnswer(KeysAhead& ahead, const VisitState& visit)
{
    AwaitedAnswer& awaited = ahead.Answer;
    if (!awaited.Awaited) {
        return;
    }
    const bool whole = awaited.Reports.size() >= 2;
    if (!whole && AwaitedAnswerTimeout(ahead, VisitNow(visit)) != 0) {
        return;
    }
    // No answer by the deadline means code page 437, as for a caller seen for the first time;
    // a late answer may still come. A code page 437 answer remembered stays: the terminal that
    // gave it gets code page 437 either way.
    const TerminalAnswer answer = whole ? AnswerOfReports(awaited.Reports) : TerminalAnswer::None;
    if (CharsetOfAnswer(answer) != CurrentLineCharset()) {
        SwitchCharset(visit, CharsetOfAnswer(answer));
    }
    if (whole) {
        awaited.Awaited = false;
        KeepSentText(0);
    } else {
        awaited.DeadlinePassed = true;
    }
    const bool news =
        awaited.Remembered != answer && (whole || awaited.Remembered == TerminalAnswer::Utf8);
    if (news) {
        RememberTerminalAnswer(visit.GameDir, visit.CallerName, answer);
        awaited.Remembered = answer;
    }
}

double AwaitedAnswerTimeout(const KeysAhead& ahead, double now)
{
    const AwaitedAnswer& awaited = ahead.Answer;
    // Only a UTF-8 line has anything to change at the deadline: code page 437 is what a
    // terminal that does not answer gets.
    if (!awaited.Awaited || awaited.DeadlinePassed || CurrentLineCharset() != LineCharset::Utf8) {
        return -1;
    }
    return std::max(0.0, awaited.AskedAt + AnswerSeconds - now);
}

void PurgeCallerInput(KeysAhead& ahead, const VisitState& visit)
{
    if (!ahead.Answer.Awaited) {
        PurgeInput();
        return;
    }
    std::string bytes;
    while (bytes.size() < MostBytesKept && BytesWaiting() != 0) {
        bytes += static_cast<char>(ReadByte());
    }
    PurgeInput();
    TakeCursorReports(bytes, ahead.Answer.Reports);
    // What TakeCursorReports left at the end unread may be a report cut by the line.
    std::size_t at = bytes.rfind(Escape);
    if (at != std::string::npos && MayBeReportStart(std::string_view(bytes).substr(at))) {
        if (ahead.CallerBytes.empty()) {
            ahead.CallerBytesSince = VisitNow(visit);
        }
        ahead.CallerBytes += bytes.substr(at);
    }
}
