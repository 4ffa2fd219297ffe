// The environment and the inherited descriptors on Linux.
#include "platform/Environment.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

// Reads and writes the process environment, with an empty value read as unset, and classifies
// descriptors without consuming their input.
std::optional<std::string> EnvironmentValue(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

void SetEnvironmentValue(std::string_view name, std::string_view value)
{
    setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

bool IsInheritedSocket(long descriptor)
{
    struct stat status
    {};
    // The range test must precede the cast: with a 64-bit long, 4294967296 would narrow to
    // descriptor 0.
    return descriptor >= 0 && descriptor <= INT_MAX &&
           fstat(static_cast<int>(descriptor), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool CallerRelayedOnStdin()
{
    struct stat status
    {};
    // A terminal or a pipe counts; a socket, a regular file or a closed stdin gives false.
    return isatty(STDIN_FILENO) != 0 ||
           (fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode));
}
