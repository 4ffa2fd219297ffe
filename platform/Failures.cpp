// The run-time error numbers of file and device failures, and the throwing of them.
#include "platform/Failures.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

constexpr int PathNotFound = 76;

bool DirectoryOfPathMissing(std::string_view file);

// For a host path, whether the directory that should hold the file is missing.
bool DirectoryOfPathMissing(std::string_view file)
{
    const std::size_t slash = file.rfind('/');
    // A bare name, or a file right under the root such as "/a", has no directory to check.
    if (slash == std::string_view::npos || slash == 0) {
        return false;
    }
    const std::string directory(file.substr(0, slash));
    struct stat info
    {};
    // Any failure of stat counts as missing, and so does a plain file in the directory's place.
    return stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

} // namespace

int RunTimeErrorNumber(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EMFILE:
    case ENFILE:
        return 67;
    case EIO:
        return 57;
    case EEXIST:
        return 58;
    case ENAMETOOLONG:
    case EINVAL:
        return 64;
    case ENOTDIR:
        return PathNotFound;
    case EISDIR:
        return 75;
    default:
        return 75;
    }
}

[[noreturn]] void RaiseFileError(int errnoValue, std::string_view file)
{
    int number = RunTimeErrorNumber(errnoValue);
    // ENOENT alone does not tell which part is absent: for "/g/x/a" the number becomes 76 when
    // "/g/x" is missing and stays 53 when only "a" is. This needs a host path, since a name
    // without "/" stays 53.
    if (number == FileNotFound && DirectoryOfPathMissing(file)) {
        number = PathNotFound;
    }
    RaiseRunTimeError(number, file, std::strerror(errnoValue));
}

[[noreturn]] void RaiseRunTimeError(int number, std::string_view file, std::string_view reason)
{
    // Copied, because the views may point at memory that is gone when the error is caught.
    throw RunTimeError{number, std::string(file), std::string(reason)};
}
