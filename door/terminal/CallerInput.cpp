// The keys of the caller's line and the local keyboard as the visit's input takes them: their
// kinds, their echo on both screens, the rub-out, and how long the caller's line may hold back
// what is sent.
#include "door/terminal/CallerInput.h"

#include <algorithm>
#include <string>

#include "door/terminal/VisitState.h"
#include "platform/Console.h"
#include "platform/KeyDecoder.h"
#include "platform/PasteThrottle.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"

namespace {

const std::string_view LocalRubOut = "\x1d \x1d";
const std::string_view RemoteRubOut = "\x08 \x08";

} // namespace

void EchoKey(const VisitState& visit, std::string_view text)
{
    WriteLocal(text);
    if (!visit.LocalMode) {
        SendText(text);
    }
}

void RubOut(const VisitState& visit)
{
    WriteLocal(LocalRubOut);
    if (!visit.LocalMode) {
        SendText(RemoteRubOut);
    }
}

bool IsControlKey(std::string_view key)
{
    return static_cast<unsigned char>(key[0]) < ' ';
}

bool IsScanKey(std::string_view key)
{
    return key.size() == 2 && key[0] == '\0';
}

std::string NavigationKey(std::string_view key)
{
    if (!IsScanKey(key)) {
        return {};
    }
    switch (static_cast<unsigned char>(key[1])) {
    case ScanPageUp:
        return "P";
    case ScanPageDown:
        return "N";
    case ScanUp:
        return "U";
    case ScanDown:
        return "D";
    case ScanHome:
        return "F";
    case ScanEnd:
        return "L";
    default:
        return {};
    }
}
