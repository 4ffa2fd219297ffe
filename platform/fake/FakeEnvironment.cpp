// The stand-in environment: variables and inherited sockets that the test sets up.
#include <map>
#include <set>
#include <string>

#include "platform/Environment.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

// One set of variables serves both sides: SetEnvironment for the test and SetEnvironmentValue for
// the program write the same map, so each sees what the other set.
struct FakeEnvironmentState
{
    // The transparent std::less<> lets EnvironmentValue look up a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> Variables;
    std::set<long> Sockets;
    bool RelayOnStdin = false;
};

FakeEnvironmentState Environment;

} // namespace

namespace fake {

void ResetEnvironment()
{
    Environment = FakeEnvironmentState{};
}

void SetEnvironment(std::string_view name, std::optional<std::string> value)
{
    if (value) {
        Environment.Variables[std::string(name)] = *value;
    } else {
        Environment.Variables.erase(std::string(name));
    }
}

void InheritSocket(long descriptor)
{
    Environment.Sockets.insert(descriptor);
}

void SetRelayOnStdin(bool relay)
{
    Environment.RelayOnStdin = relay;
}

} // namespace fake

std::optional<std::string> EnvironmentValue(std::string_view name)
{
    const auto found = Environment.Variables.find(name);
    // A variable set to empty text reads as unset, so callers that get a value can rely on at
    // least one character.
    if (found == Environment.Variables.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

void SetEnvironmentValue(std::string_view name, std::string_view value)
{
    Environment.Variables[std::string(name)] = std::string(value);
}

bool IsInheritedSocket(long descriptor)
{
    // True for exactly the numbers passed to InheritSocket since the last reset; no real
    // descriptor is examined.
    return Environment.Sockets.contains(descriptor);
}

bool CallerRelayedOnStdin()
{
    return Environment.RelayOnStdin;
}
