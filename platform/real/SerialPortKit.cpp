#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/SerialPortKit.h"

#include "platform/Failures.h"

void OpenPort(int port, int& status, int dataBits, int parityCode, int stopBits, std::int32_t rate,
              int flowCode, int fossil)
{}

void ClosePort()
{}

bool PortIsOpen()
{
    return {};
}

void PurgeInput()
{}

int BytesWaiting()
{
    return {};
}

int ReadByte()
{
    return {};
}

void SendText(std::string_view text)
{}

void FlushPort()
{}

void SetCarrierWatch(int watch)
{}

void InstallHangupSignals()
{}

bool HangupSignalled()
{
    return {};
}

WaitResult WaitForInput(double timeoutSeconds, bool watchLine)
{
    return {};
}
