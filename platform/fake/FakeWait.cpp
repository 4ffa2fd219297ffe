// The stand-in wait: it never blocks. A wait that nothing would end runs out of the caller's
// bursts; one with a timeout moves the stand-in clock on by it.
#include <algorithm>
#include <csignal>

#include "platform/Clock.h"
#include "platform/Wait.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

void HoldSignalsAtStart()
{}

void InstallHangupSignals()
{}

bool HangupSignalled()
{
    return fake::HangupRaised();
}

int HangupSignalNumber()
{
    return fake::HangupRaised() ? SIGHUP : 0;
}

WaitResult WaitForInput(double timeoutSeconds, bool watchLine)
{
    const double start = SteadySeconds();
    fake::RunWaitAction();
    if (fake::SendGatheredForWait()) {
        return WaitResult::TimedOut;
    }
    if (fake::HangupRaised()) {
        return WaitResult::Signalled;
    }
    const bool lineReady = watchLine && fake::CallerLineReady();
    if (fake::LocalKeysQueued() || lineReady) {
        return WaitResult::Ready;
    }
    const std::optional<double> arrival = watchLine ? fake::NextCallerBytesAt() : std::nullopt;
    if (arrival && (timeoutSeconds < 0 || *arrival <= start + timeoutSeconds)) {
        fake::AdvanceClock(std::max(0.0, *arrival - SteadySeconds()));
        fake::CallerLineReady();
        return WaitResult::Ready;
    }
    if (timeoutSeconds < 0) {
        throw fake::InputExhausted{};
    }
    // The timeout counts from the call, a held send's wait included.
    fake::AdvanceClock(std::max(0.0, start + timeoutSeconds - SteadySeconds()));
    return WaitResult::TimedOut;
}
