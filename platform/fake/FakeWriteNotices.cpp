// The stand-in write notices: the one a test set.
#include <string>

#include "platform/WriteNotices.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakePlatform.h"

namespace fake {

// Keeps one notice in the shared file state and gives it for whatever directory or file is asked
// about; empty means writable.
void SetDirectoryWriteNotice(std::string_view notice)
{
    Files.WriteNotice = std::string(notice);
}

} // namespace fake

std::string DirectoryWriteNotice(std::string_view dosDirectory)
{
    static_cast<void>(dosDirectory);
    return fake::Files.WriteNotice;
}

std::string FileWriteNotice(std::string_view file, std::string_view dosDirectory)
{
    static_cast<void>(file);
    // The file's name plays no part, so both questions get the same answer.
    return DirectoryWriteNotice(dosDirectory);
}
