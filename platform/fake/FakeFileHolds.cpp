// The stand-in holds and directory turns: this program's hold, and other programs' as a test sets
// them.
#include <functional>
#include <optional>
#include <string>

#include "platform/FileHolds.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakePlatform.h"

namespace fake {

void TakeDirectoryTurnElsewhere(int tries)
{
    Files.TurnsTaken = tries;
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

bool TakeTurnInDirectory(std::string_view dosPath, const std::function<void()>& step)
{
    static_cast<void>(dosPath);
    if (fake::Files.TurnsTaken != 0) {
        if (fake::Files.TurnsTaken > 0) {
            --fake::Files.TurnsTaken;
        }
        return false;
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
