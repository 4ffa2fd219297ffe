// The stand-in caller's line: it records what is sent and plays back what the caller types,
// one burst at each wait.
#include <deque>
#include <string>

#include "platform/Failures.h"
#include "platform/ReceivedBytes.h"
#include "platform/SerialPortKit.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

struct FakePortState
{
    std::optional<fake::PortOpening> Opening;
    bool Open = false;
    int Watch = 0;
    bool CarrierGone = false;
    bool Hangup = false;
    std::string Sent;
    std::string Received; // bytes that arrived and wait to be read
    LineEnds Ends;
    std::deque<std::string> Typed; // bursts still to arrive
};

FakePortState Port;

void CheckCarrier();
bool CallerBytesArrive();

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
    return !Port.Received.empty();
}

} // namespace

namespace fake {

void ResetPort()
{
    Port = FakePortState{};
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

} // namespace fake

void OpenPort(int port, int& status, int dataBits, int parityCode, int stopBits, std::int32_t rate,
              int flowCode, int fossil)
{
    Port.Opening = fake::PortOpening{port, dataBits, parityCode, stopBits, rate, flowCode, fossil};
    Port.Open = true;
    status = 0;
}

void ClosePort()
{
    Port.Open = false;
}

bool PortIsOpen()
{
    return Port.Open;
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

void SendText(std::string_view text)
{
    CheckCarrier();
    if (Port.Open) {
        Port.Sent += text;
    }
}

void FlushPort()
{}

void SetCarrierWatch(int watch)
{
    Port.Watch = watch;
}

void InstallHangupSignals()
{}

bool HangupSignalled()
{
    return Port.Hangup;
}

WaitResult WaitForInput(double timeoutSeconds, bool watchLine)
{
    if (Port.Hangup) {
        return WaitResult::Signalled;
    }
    const bool lineReady = watchLine && (CallerBytesArrive() || Port.CarrierGone);
    if (fake::LocalKeysQueued() || lineReady) {
        return WaitResult::Ready;
    }
    if (timeoutSeconds < 0) {
        throw fake::InputExhausted{};
    }
    fake::AdvanceClock(timeoutSeconds);
    return WaitResult::TimedOut;
}
