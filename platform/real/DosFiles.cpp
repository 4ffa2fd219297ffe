// Files named by DOS paths on Linux: whole files read, lengths, deletes, and records read and
// written in place.
#include "platform/DosFiles.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"
#include "platform/real/HostFiles.h"

namespace {

constexpr int BadRecordNumber = 63;

// Which files a program may use through a name that another name shares.
enum class Links
{
    Any,    // a file read whole: its bytes are the same by any name
    OneName // a file written in place
};

int PlainFileOrRaise(int fd, const std::string& path, Links links);
int OpenPlainFile(const std::string& path, int flags, Links links);
int OpenForRecords(const std::string& path);
void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path);

// Opened without waiting (for a fifo's other end, a device's carrier), and then only a plain
// file: a fifo or a device such as /dev/zero at a file's name is the path/file access error, so
// that it neither holds up the program nor fills its memory. A file written in place must have
// no other name: a hard link leads the writes to whatever file it shares, as a symbolic link
// would, and is refused alike.
int OpenPlainFile(const std::string& path, int flags, Links links)
{
    return PlainFileOrRaise(OpenOrRaise(path, flags | O_NONBLOCK | O_NOCTTY), path, links);
}

// The descriptor, when it is one of a plain file that the links allow; else it is closed and the
// access error raised.
int PlainFileOrRaise(int fd, const std::string& path, Links links)
{
    struct stat info
    {};
    const char* refused = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refused = "not a plain file";
    } else if (links == Links::OneName && info.st_nlink > 1) {
        refused = "the file has another name (a hard link)";
    }
    if (refused != nullptr) {
        close(fd);
        RaiseRunTimeError(75, path, refused);
    }
    return fd;
}

// Read and write, created when missing; a file that may only be read is still read. Records are
// written in place, so a link there (symbolic or hard) is never followed (a link there is the
// access error): a planted link leads neither a write nor a read out of the game directory.
int OpenForRecords(const std::string& path)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) {
        return fd >= 0 ? PlainFileOrRaise(fd, path, Links::OneName)
                       : (RaiseFileError(errno, path), -1);
    }
    return OpenPlainFile(path, O_RDONLY | O_NOFOLLOW, Links::OneName);
}

void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path)
{
    if (recordNumber < 1 || recordLength < 1) {
        RaiseRunTimeError(BadRecordNumber, path, "Bad record number");
    }
}

} // namespace

std::vector<std::string> ReadTextLines(std::string_view dosPath, long maxLength)
{
    return SplitTextLines(ReadFileBytes(dosPath, maxLength));
}

bool FileExists(std::string_view dosPath)
{
    bool mayExist = true;
    const std::string path = HostPathLooked(dosPath, mayExist);
    struct stat info
    {};
    return mayExist && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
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

std::string ReadFileForRecords(std::string_view dosPath, long maxLength)
{
    const std::string path = HostPath(dosPath);
    const OpenFile file(OpenForRecords(path));
    return ReadUpTo(file.Fd, maxLength, path);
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

std::string ReadFileBytes(std::string_view dosPath, long maxLength)
{
    const std::string path = HostPath(dosPath);
    const OpenFile file(OpenPlainFile(path, O_RDONLY, Links::Any));
    return ReadUpTo(file.Fd, maxLength, path);
}

std::optional<std::string> ReadFileStart(std::string_view dosPath, long maxLength)
{
    const std::string path = HostPath(dosPath);
    // A share whose client finds an open file's attributes by its name (FUSE: sshfs) does not
    // find them once another program replaced the file after the open: the name is opened
    // again, once, and after that counts as gone.
    for (int opens = 1;; ++opens) {
        // Neither a link followed nor a fifo waited for: what is there must be a plain file.
        const int fd =
            open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int failure = errno;
            if ((failure == ENOENT && IsDirectory(ParentOf(path))) || failure == ELOOP) {
                return std::nullopt;
            }
            RaiseFileError(failure, path);
        }
        const OpenFile file(fd);
        struct stat info
        {};
        if (fstat(fd, &info) != 0) {
            if (errno == ENOENT && opens < 2) {
                continue;
            }
            if (errno == ENOENT) {
                return std::nullopt;
            }
            RaiseFileError(errno, path);
        }
        if (!S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        return ReadUpTo(fd, maxLength, path);
    }
}

bool FileHoldsBytes(std::string_view dosPath, std::string_view bytes)
{
    const OpenFile file(
        open(HostPath(dosPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info
    {};
    if (file.Fd < 0 || fstat(file.Fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(bytes.size())) {
        return false;
    }
    // One byte more than wanted, so that a file that grew since fstat does not compare equal.
    std::string held(bytes.size() + 1, '\0');
    std::size_t have = 0;
    while (have < held.size()) {
        const ssize_t count = read(file.Fd, held.data() + have, held.size() - have);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        have += static_cast<std::size_t>(count);
    }
    return have == bytes.size() && held.compare(0, have, bytes) == 0;
}

bool RemoveIfNotPlainFile(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    struct stat info
    {};
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return false;
    }
    const int removed = S_ISDIR(info.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    if (removed != 0 && errno != ENOENT) {
        RaiseFileError(errno == ENOTEMPTY || errno == EEXIST ? EISDIR : errno, path);
    }
    return removed == 0;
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
    const OpenFile file(OpenPlainFile(path, O_WRONLY | O_CREAT | O_NOFOLLOW, Links::OneName));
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
    ForceToDisk(file.Fd, path);
}
