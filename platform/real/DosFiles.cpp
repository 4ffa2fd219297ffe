// Files named by DOS paths on Linux: drives mapped through TANGLO_DRIVE_<X>, components
// matched without regard to case, data files replaced atomically, records read in place.
#include "platform/DosFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failures.h"
#include "platform/TextLines.h"

namespace {

constexpr int BadRecordNumber = 63;

// A descriptor closed when it goes out of scope.
struct OpenFile
{
    int Fd = -1;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    explicit OpenFile(int fd) : Fd(fd)
    {}
    ~OpenFile()
    {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

std::string PathStart(std::string_view dosPath, std::size_t& componentsAt);
std::string MatchComponent(const std::string& directory, const std::string& component);
std::string JoinPath(const std::string& directory, const std::string& name);
std::string ParentOf(const std::string& path);
int OpenOrRaise(const std::string& path, int flags);
int OpenForRecords(const std::string& path);
void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path);
std::string WriteTemporaryFile(const std::string& path, std::string_view bytes);
void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path);
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes);

// The host directory that the path starts from, and where its components begin.
std::string PathStart(std::string_view dosPath, std::size_t& componentsAt)
{
    componentsAt = 0;
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(dosPath[0]))) {
        componentsAt = 2;
        const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
        const char* mapped = std::getenv((std::string("TANGLO_DRIVE_") + drive).c_str());
        return mapped != nullptr && *mapped != '\0' ? mapped : "/";
    }
    if (!dosPath.empty() && (dosPath[0] == '/' || dosPath[0] == '\\')) {
        return "/";
    }
    char current[4096];
    return getcwd(current, sizeof current) != nullptr ? current : ".";
}

// The existing entry of the directory that matches the component (an exact match first; of
// several that differ only in case, the first in byte order, so that every program of the
// system takes the same one); the component itself when none does.
std::string MatchComponent(const std::string& directory, const std::string& component)
{
    struct stat info
    {};
    if (lstat(JoinPath(directory, component).c_str(), &info) == 0) {
        return component;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), closedir);
    if (!entries) {
        return component;
    }
    std::string match;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string name = entry->d_name;
        if (strcasecmp(name.c_str(), component.c_str()) == 0 && (match.empty() || name < match)) {
            match = name;
        }
    }
    return match.empty() ? component : match;
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (!directory.empty() && directory.back() == '/') {
        return directory + name;
    }
    return directory + "/" + name;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenOrRaise(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    return fd;
}

// Read and write, created when missing; a file that may only be read is still read.
int OpenForRecords(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) {
        return fd >= 0 ? fd : (RaiseFileError(errno, path), -1);
    }
    return OpenOrRaise(path, O_RDONLY);
}

void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            RaiseFileError(written < 0 ? errno : ENOSPC, path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A file beside path holding the bytes, flushed to the disk; its name is returned.
std::string WriteTemporaryFile(const std::string& path, std::string_view bytes)
{
    std::string name = JoinPath(ParentOf(path), ".tanglo-XXXXXX");
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    const OpenFile file(fd);
    try {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0 || (WriteAllOrRaise(fd, bytes, path), fsync(fd)) != 0) {
            RaiseFileError(errno, path);
        }
    } catch (const RunTimeError&) {
        unlink(name.c_str());
        throw;
    }
    return name;
}

void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path)
{
    if (recordNumber < 1 || recordLength < 1) {
        RaiseRunTimeError(BadRecordNumber, path, "Bad record number");
    }
}

// For a file system without hard links: an exclusive create, then the bytes.
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        return false;
    }
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    const OpenFile file(fd);
    WriteAllOrRaise(fd, bytes, path);
    fsync(fd);
    return true;
}

} // namespace

std::string HostPath(std::string_view dosPath)
{
    std::size_t at = 0;
    std::string path = PathStart(dosPath, at);
    bool exists = true;
    while (at <= dosPath.size()) {
        std::size_t end = dosPath.find_first_of("\\/", at);
        if (end == std::string_view::npos) {
            end = dosPath.size();
        }
        const std::string component(dosPath.substr(at, end - at));
        at = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            path = ParentOf(path);
            continue;
        }
        const std::string name = exists ? MatchComponent(path, component) : component;
        path = JoinPath(path, name);
        exists = exists && access(path.c_str(), F_OK) == 0;
    }
    return path;
}

std::vector<std::string> ReadTextLines(std::string_view dosPath)
{
    return SplitTextLines(ReadFileBytes(dosPath));
}

void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines)
{
    WriteFileBytes(dosPath, JoinTextLines(lines));
}

bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines)
{
    const std::string path = HostPath(dosPath);
    const std::string temporary = WriteTemporaryFile(path, JoinTextLines(lines));
    const int linked = link(temporary.c_str(), path.c_str());
    const int failure = errno;
    unlink(temporary.c_str());
    if (linked == 0) {
        return true;
    }
    if (failure == EEXIST) {
        return false;
    }
    if (failure == EPERM || failure == EOPNOTSUPP) {
        return CreateInPlaceExclusive(path, JoinTextLines(lines));
    }
    RaiseFileError(failure, path);
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes)
{
    const std::string path = HostPath(dosPath);
    const std::string temporary = WriteTemporaryFile(path, bytes);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        unlink(temporary.c_str());
        RaiseFileError(failure, path);
    }
}

bool FileExists(std::string_view dosPath)
{
    struct stat info
    {};
    return stat(HostPath(dosPath).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

long FileLength(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    struct stat info
    {};
    if (stat(path.c_str(), &info) != 0) {
        RaiseFileError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        RaiseFileError(EISDIR, path);
    }
    return static_cast<long>(info.st_size);
}

long OpenForByteAccess(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    const OpenFile file(OpenForRecords(path));
    struct stat info
    {};
    if (fstat(file.Fd, &info) != 0) {
        RaiseFileError(errno, path);
    }
    return static_cast<long>(info.st_size);
}

void DeleteFile(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    if (unlink(path.c_str()) != 0) {
        RaiseFileError(errno, path);
    }
}

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath)
{
    const std::string from = HostPath(fromDosPath);
    const std::string to = HostPath(toDosPath);
    if (rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    const int failure = errno;
    struct stat info
    {};
    if (failure == ENOENT && lstat(from.c_str(), &info) != 0 && errno == ENOENT) {
        return false;
    }
    // The old name is there, so a missing entry is the new name's directory: path not found.
    RaiseFileError(failure, failure == ENOENT ? to : from);
}

std::string ReadFileBytes(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    const OpenFile file(OpenOrRaise(path, O_RDONLY));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.Fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            RaiseFileError(errno, path);
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string ReadRecord(std::string_view dosPath, long recordLength, long recordNumber)
{
    const std::string path = HostPath(dosPath);
    CheckRecordNumber(recordLength, recordNumber, path);
    const OpenFile file(OpenForRecords(path));
    std::string record(static_cast<std::size_t>(recordLength), '\0');
    const off_t start = static_cast<off_t>(recordNumber - 1) * recordLength;
    std::size_t have = 0;
    while (have < record.size()) {
        const ssize_t count = pread(file.Fd, record.data() + have, record.size() - have,
                                    start + static_cast<off_t>(have));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            RaiseFileError(errno, path);
        }
        if (count == 0) {
            break; // past the end: the rest stays zero bytes
        }
        have += static_cast<std::size_t>(count);
    }
    return record;
}

void WriteRecord(std::string_view dosPath, long recordLength, long recordNumber,
                 std::string_view record)
{
    const std::string path = HostPath(dosPath);
    CheckRecordNumber(recordLength, recordNumber, path);
    const OpenFile file(OpenOrRaise(path, O_WRONLY | O_CREAT));
    std::string whole(record.substr(0, static_cast<std::size_t>(recordLength)));
    whole.resize(static_cast<std::size_t>(recordLength), '\0');
    const off_t start = static_cast<off_t>(recordNumber - 1) * recordLength;
    std::size_t done = 0;
    while (done < whole.size()) {
        const ssize_t count = pwrite(file.Fd, whole.data() + done, whole.size() - done,
                                     start + static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            RaiseFileError(count < 0 ? errno : ENOSPC, path);
        }
        done += static_cast<std::size_t>(count);
    }
}
