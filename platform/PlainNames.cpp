// File names built from outside text, held to their own directory.
#include "platform/PlainNames.h"

#include "platform/Failures.h"

bool IsPlainFileName(std::string_view name)
{
    // The length 4 is given because a view made from the bare literal would end before its zero
    // byte and not search for it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view(":\\/\0", 4)) == std::string_view::npos;
}

std::string FileInDirectory(std::string_view dosDirectory, std::string_view name)
{
    // Joined before the check so that the error can name the path.
    const std::string path = std::string(dosDirectory) + std::string(name);
    if (!IsPlainFileName(name)) {
        RaiseRunTimeError(FileNotFound, path, "file not found: not a file name of its directory");
    }
    return path;
}

std::string DirectoryPart(std::string_view path)
{
    const std::size_t last = path.find_last_of("\\/");
    // The separator is kept, as FileInDirectory adds none.
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}
