// The stand-in caller's line: it records what is sent and plays back what the caller types,
// one burst at each wait.
#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/CodePage437.h"
#include "platform/Failures.h"
#include "platform/ReceivedBytes.h"
#include "platform/SentTextCopy.h"
#include "platform/SerialPortKit.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

struct FakePortState
{
    std::optional<fake::PortOpening> Opening;
    std::string Refusal; // why the next opening fails; empty: it opens
    std::string OpenFailure;
    bool Open = false;
    int Watch = 0;
    LineCharset Charset = LineCharset::Cp437;
    SentTextCopy Copy;
    bool CarrierGone = false;
    bool Hangup = false;
    std::string Sent;
    std::string Received; // bytes that arrived and wait to be read
    LineEnds Ends;
    std::deque<std::string> Typed; // bursts still to arrive
    // Bursts that arrive at a moment of the steady clock, in their order.
    std::deque<std::pair<double, std::string>> Later;
    bool Held = false;                  // the caller's side takes nothing (XOFF)
    std::string Gathered;               // sent while held: it waits for the line
    std::optional<double> SendDeadline; // in seconds of SteadySeconds
    bool GaveUpHeldOutput = false;      // dropped at the deadline, and held ever since
    std::string Dropped;
};

// As the real kit, output is gathered no further than this before it is sent.
constexpr std::size_t OutputBufferLimit = 8192;

FakePortState Port;

void CheckCarrier();
bool CallerBytesArrive();
bool SendGathered();

void CheckCarrier()
{
    if (Port.Watch == 2 && (Port.Hangup || (Port.Open && Port.CarrierGone))) {
        throw CarrierDropped{};
    }
}

// Lets the next burst arrive when nothing is waiting (those that bring no key, as NULs alone, go
// by in the same wait); true when bytes wait afterwards.
bool CallerBytesArrive()
{
    while (Port.Received.empty() && !Port.Typed.empty()) {
        AppendCallerBytes(Port.Ends, Port.Typed.front(), Port.Received);
        Port.Typed.pop_front();
    }
    while (!Port.Later.empty() && Port.Later.front().first <= SteadySeconds()) {
        AppendCallerBytes(Port.Ends, Port.Later.front().second, Port.Received);
        Port.Later.pop_front();
    }
    return !Port.Received.empty();
}

// What the real kit does where it writes: the gathered bytes reach the caller, or while the line
// holds them back, the write waits (the clock moves on) until the send deadline and drops them;
// a hang-up, or a line still held since the last such drop, gives it up at once. True when
// bytes were dropped at (or since) the deadline.
bool SendGathered()
{
    if (Port.Gathered.empty()) {
        return false;
    }
    if (Port.Held && !Port.Hangup && !Port.GaveUpHeldOutput) {
        if (!Port.SendDeadline) {
            throw fake::OutputHeldForEver{};
        }
        fake::AdvanceClock(std::max(0.0, *Port.SendDeadline - SteadySeconds()));
        Port.GaveUpHeldOutput = true;
    }
    if (!Port.Held) {
        Port.GaveUpHeldOutput = false;
    }
    (Port.Held ? Port.Dropped : Port.Sent) += Port.Gathered;
    Port.Gathered.clear();
    return Port.Held && Port.GaveUpHeldOutput;
}

} // namespace

namespace fake {

bool SendGatheredForWait()
{
    return SendGathered();
}

bool HangupRaised()
{
    return Port.Hangup;
}

bool CallerLineReady()
{
    return CallerBytesArrive() || Port.CarrierGone;
}

void ResetPort()
{
    // A named fresh record: GCC 12's -O3 takes the members of a nested record in a temporary
    // for uninitialised (a false -Wmaybe-uninitialized).
    FakePortState fresh;
    Port = std::move(fresh);
}

std::optional<PortOpening> LastPortOpening()
{
    return Port.Opening;
}

bool PortOpenNow()
{
    return Port.Open;
}

int CarrierWatch()
{
    return Port.Watch;
}

void TypeCallerBytes(std::string_view bytes)
{
    Port.Typed.emplace_back(bytes);
}

void TypeCallerBytesLater(double seconds, std::string_view bytes)
{
    Port.Later.emplace_back(SteadySeconds() + seconds, std::string(bytes));
}

std::optional<double> NextCallerBytesAt()
{
    if (Port.Later.empty()) {
        return std::nullopt;
    }
    return Port.Later.front().first;
}

std::string TakeSentBytes()
{
    std::string sent;
    sent.swap(Port.Sent);
    return sent;
}

void DropCarrier()
{
    Port.CarrierGone = true;
}

void RaiseHangupSignal()
{
    Port.Hangup = true;
}

void RefusePort(std::string_view reason)
{
    Port.Refusal = reason;
}

void HoldCallerLine(bool held)
{
    Port.Held = held;
}

std::string TakeDroppedBytes()
{
    std::string dropped;
    dropped.swap(Port.Dropped);
    return dropped;
}

} // namespace fake

void OpenPort(int port, int& status, int dataBits, int parityCode, int stopBits, std::int32_t rate,
              int flowCode, int fossil)
{
    Port.Opening = fake::PortOpening{port, dataBits, parityCode, stopBits, rate, flowCode, fossil};
    Port.Charset = LineCharset::Cp437;
    Port.Copy = SentTextCopy{};
    Port.OpenFailure = Port.Refusal;
    Port.Open = Port.OpenFailure.empty();
    status = Port.Open ? 0 : 1;
}

void ClosePort()
{
    SendGathered();
    Port.Open = false;
}

bool PortIsOpen()
{
    return Port.Open;
}

std::string PortOpenFailure()
{
    return Port.OpenFailure;
}

void PurgeInput()
{
    Port.Received.clear();
}

int BytesWaiting()
{
    CheckCarrier();
    return Port.Received.empty() ? 0 : 1;
}

int ReadByte()
{
    return TakeReceivedByte(Port.Received);
}

bool ReceivedBytesBuffered()
{
    return Port.Open && !Port.Received.empty();
}

std::string_view ReceivedBytesAhead()
{
    if (!Port.Open) {
        return {};
    }
    return Port.Received;
}

void TakeReceivedBytes(std::size_t count)
{
    Port.Received.erase(0, count);
}

void SendText(std::string_view text)
{
    CheckCarrier();
    if (!Port.Open) {
        return;
    }
    AppendSentText(Port.Copy, text);
    std::string encoded;
    if (Port.Charset == LineCharset::Utf8) {
        AppendCp437AsUtf8(encoded, text);
        text = encoded;
    }
    if (!Port.Held) {
        Port.Sent += text;
        return;
    }
    Port.Gathered += text;
    if (Port.Gathered.size() > OutputBufferLimit) {
        SendGathered();
    }
}

void FlushPort()
{
    SendGathered();
}

bool HeldOutputDropped()
{
    return Port.GaveUpHeldOutput;
}

void SetSendDeadline(double seconds)
{
    Port.SendDeadline = SteadySeconds() + std::max(0.0, seconds);
}

void SetCarrierWatch(int watch)
{
    Port.Watch = watch;
}

void SetLineCharset(LineCharset charset)
{
    Port.Charset = charset;
}

LineCharset CurrentLineCharset()
{
    return Port.Charset;
}

void KeepSentText(std::size_t most)
{
    Port.Copy = SentTextCopy{{}, most};
}

void RestartSentText()
{
    Port.Copy.Text.clear();
}

std::string_view SentTextKept()
{
    return Port.Copy.Text;
}
