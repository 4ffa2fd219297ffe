// The stand-in holds and directory turns: this program's hold, and other programs' as a test sets
// them.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/FileHolds.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakePlatform.h"

namespace fake {

void TakeDirectoryTurnElsewhere(double seconds)
{
    Files.TurnSeconds = seconds;
}

void HoldFileElsewhere(std::string_view dosPath, bool held)
{
    if (held) {
        Files.HeldElsewhere.insert(AbsoluteKey(dosPath));
    } else {
        Files.HeldElsewhere.erase(AbsoluteKey(dosPath));
    }
}

std::optional<std::string> FileHeldHere()
{
    return Files.OwnHold;
}

} // namespace fake

// The other program's turn ends when its seconds have passed on the stand-in clock; the wait
// for it is the program's own, as in the real one.
bool TakeTurnInDirectory(std::string_view dosPath, double seconds,
                         const std::function<void(double)>& waitMoment,
                         const std::function<void()>& step)
{
    static_cast<void>(dosPath);
    const double deadline = SteadySeconds() + seconds;
    while (fake::Files.TurnSeconds != 0) {
        const double left = deadline - SteadySeconds();
        if (left <= 0) {
            return false;
        }
        const double start = SteadySeconds();
        waitMoment(fake::Files.TurnSeconds < 0 ? left : std::min(left, fake::Files.TurnSeconds));
        if (fake::Files.TurnSeconds > 0) {
            fake::Files.TurnSeconds =
                std::max(0.0, fake::Files.TurnSeconds - (SteadySeconds() - start));
        }
    }
    step();
    return true;
}

void HoldFile(std::string_view dosPath)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    if (fake::Files.Files.count(key) != 0) {
        fake::Files.OwnHold = key;
    }
}

void TakeOverHeldFile(std::string_view dosPath)
{
    HoldFile(dosPath);
}

bool FileHeld(std::string_view dosPath)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    return fake::Files.OwnHold == key || fake::Files.HeldElsewhere.count(key) != 0;
}

void ReleaseHeldFile()
{
    fake::Files.OwnHold.reset();
}
