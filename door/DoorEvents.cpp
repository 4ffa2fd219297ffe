// The door's events (F7, F8, F10 and the hang-up signal) and the time limit, acted on at the
// dialogue's safe points, and the waits of the screens.
#include "door/DoorEvents.h"

#include "door/DoorExits.h"
#include "door/DoorRun.h"
#include "door/terminal/StatusBar.h"
#include "door/terminal/VisitClock.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"

void HandlePendingEvents(DoorRun& run)
{
    for (SysopKey key = TakeSysopKey(); key != SysopKey::None; key = TakeSysopKey()) {
        switch (key) {
        case SysopKey::AddMinute:
            AddMinute(run.Visit);
            ShowMinutesLeft(run.Visit);
            break;
        case SysopKey::SubtractMinute:
            SubtractMinute(run.Visit);
            ShowMinutesLeft(run.Visit);
            break;
        case SysopKey::ForceOff:
            ForceOff(run);
            break;
        case SysopKey::None:
            break;
        }
    }
    if (HangupSignalled()) {
        throw CarrierDropped{};
    }
}

void WaitSeconds(DoorRun& run, double seconds)
{
    FlushPort();
    PresentScreen();
    SleepSeconds(seconds);
    HandlePendingEvents(run);
}

void CheckTimeLimit(DoorRun& run)
{
    if (TimeIsUp(run.Visit)) {
        LeaveForTimeLimit(run);
    }
}
