// What the BBS hands a door besides the drop file: environment variables, which every program
// started afterwards inherits, and the caller's connection as an inherited descriptor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The variable's value; nothing when it is unset or empty.
std::optional<std::string> EnvironmentValue(std::string_view name);

// Sets the variable for this program and every program it starts.
void SetEnvironmentValue(std::string_view name, std::string_view value);

// Whether the descriptor is open and is a socket, such as a caller's connection that the BBS
// left open for the door.
bool IsInheritedSocket(long descriptor);

// Whether standard input is a terminal or a pipe: a BBS that relays the caller to its doors
// (on a pseudo-terminal, or through pipes) has connected the caller there.
bool CallerRelayedOnStdin();
