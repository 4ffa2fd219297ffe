// The sysop's notices on Linux for a directory or file that this program's user cannot write.
#include "platform/WriteNotices.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/DosNames.h"
#include "platform/real/HostFiles.h"

namespace {

std::string WriteNotice(const std::string& path, int mode, const std::string& directory);
std::string UserName(uid_t uid);

// The notice for a path that the user may not use as asked (access's mode), naming the
// directory to give the user; empty when it may, or when what fails is not a permission.
std::string WriteNotice(const std::string& path, int mode, const std::string& directory)
{
    if (faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) {
        return {};
    }
    const int failure = errno;
    if (failure != EACCES && failure != EPERM && failure != EROFS) {
        return {};
    }
    const std::string user = UserName(geteuid());
    if (failure == EROFS) {
        return path + " is not writable by user " + user + ": its file system is mounted read-only";
    }
    return path + " is not writable by user " + user + ": chown -R " + user + " " + directory;
}

// The user's login name from the password file, read directly (a static program has no name
// service); the number when the file does not name it.
std::string UserName(uid_t uid)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> passwd(std::fopen("/etc/passwd", "re"),
                                                       std::fclose);
    char line[1024];
    while (passwd && std::fgets(line, sizeof line, passwd.get()) != nullptr) {
        const std::string entry = line;
        const std::size_t first = entry.find(':');
        const std::size_t second = entry.find(':', first + 1);
        const std::size_t third = entry.find(':', second + 1);
        if (third != std::string::npos &&
            entry.substr(second + 1, third - second - 1) == std::to_string(uid)) {
            return entry.substr(0, first);
        }
    }
    return std::to_string(uid);
}

} // namespace

std::string DirectoryWriteNotice(std::string_view dosDirectory)
{
    const std::string directory = HostPath(dosDirectory);
    return WriteNotice(directory, W_OK | X_OK, directory);
}

std::string FileWriteNotice(std::string_view file, std::string_view dosDirectory)
{
    const std::string notice = DirectoryWriteNotice(dosDirectory);
    std::string directory = HostPath(dosDirectory);
    while (directory.size() > 1 && directory.back() == '/') {
        directory.pop_back();
    }
    const std::string path = HostPath(file);
    // A file elsewhere (a drop file) is the BBS's: no chown of the game directory mends it.
    if (!notice.empty() || ParentOf(path) != directory) {
        return notice;
    }
    return WriteNotice(path, W_OK, directory);
}
