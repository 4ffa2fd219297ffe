// Files named by DOS paths on Linux: drives mapped through TANGLO_DRIVE_<X>, components
// matched without regard to case, data files replaced atomically, records read in place.
#include "platform/DosFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"

namespace {

constexpr int BadRecordNumber = 63;

// The name of every temporary file, with mkostemp's six letters and digits in place of the X's.
constexpr std::string_view TemporaryPrefix = ".tanglo-";
constexpr std::string_view TemporaryPattern = ".tanglo-XXXXXX";

// How old an unlocked temporary must be, by the file system's own clock, before it counts as
// left behind. Where locks reach every program (a local disk, NFS with its lock manager, SMB) a
// writer's lock protects its temporary, and this age only covers the moment between the
// temporary's creation and its lock. On a share whose locks stay on one machine (NFS mounted
// without locking, sshfs) the age is the whole protection: a writer needs milliseconds.
constexpr time_t LeftoverAgeSeconds = 60;

// The descriptor of HoldFile's hold; -1 when nothing is held.
int HeldDescriptor = -1;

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
struct DirectoryListing;
bool ReadListing(DirectoryListing& listing);
bool ListingIsCurrent(const DirectoryListing& listing);
DirectoryListing* ListingOf(const std::string& directory, bool readNow);
std::string ExistingCaseMatch(const std::string& directory, const std::vector<std::string>& names,
                              const std::string& component);
bool EntryExists(const std::string& directory, const std::string& name);
std::string MatchComponent(const std::string& directory, const std::string& component, bool& found);
std::string JoinPath(const std::string& directory, const std::string& name);
std::string ParentOf(const std::string& path);
bool IsDirectory(const std::string& path);
int OpenOrRaise(const std::string& path, int flags);
int OpenForRecords(const std::string& path);
void WriteAllOrRaise(int fd, std::string_view bytes, const std::string& path);
bool ForcedToDisk(FileLife life);
void ForceToDisk(int fd, const std::string& path);
void ForceDirectoryToDisk(const std::string& path);
void MarkBeingWritten(int fd);
int WriteTemporaryFile(const std::string& path, std::string_view bytes, FileLife life,
                       std::string& name);
std::string ReadUpTo(int fd, long maxLength, const std::string& path);
void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path);
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes, FileLife life);
bool IsTemporaryName(std::string_view name);
bool FileSystemNow(const std::string& directory, time_t& now);
void RemoveIfLeftBehind(const std::string& directory, int directoryFd, const char* name,
                        time_t& now);
int HoldFileOpen(const std::string& path);
void LetGoOfOtherHolds(int fd, const struct stat& held);
std::string UserName(uid_t uid);
std::string WriteNotice(const std::string& path, int mode, const std::string& directory);

// The host directory that the path starts from, and where its components begin.
std::string PathStart(std::string_view dosPath, std::size_t& componentsAt)
{
    componentsAt = 0;
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(dosPath[0]))) {
        componentsAt = 2;
        const std::string drive = UpperCase(std::string(1, dosPath[0]));
        const char* mapped = std::getenv(("TANGLO_DRIVE_" + drive).c_str());
        return mapped != nullptr && *mapped != '\0' ? mapped : "/";
    }
    if (!dosPath.empty() && (dosPath[0] == '/' || dosPath[0] == '\\')) {
        return "/";
    }
    char current[4096];
    return getcwd(current, sizeof current) != nullptr ? current : ".";
}

// The names of a directory as this program read them, in byte order, and the names it gave out
// there for files that were missing. Each directory is read once: DOS names are matched against
// it without regard to case, and a start would otherwise read the game directory for every file
// it looks for.
struct DirectoryListing
{
    std::string Directory;
    std::vector<std::string> Names;
    std::vector<std::string> Given;
    timespec Modified{}; // the directory's modification time when it was read
};

std::vector<DirectoryListing> Listings;

bool ReadListing(DirectoryListing& listing)
{
    const int fd = open(listing.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const OpenFile directory(fd);
    struct stat info
    {};
    if (fstat(fd, &info) != 0) {
        return false;
    }
    std::vector<std::string> names;
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t count = getdents64(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        for (ssize_t at = 0; at < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            names.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
    std::sort(names.begin(), names.end());
    listing.Names = std::move(names);
    listing.Modified = info.st_mtim;
    return true;
}

// Whether no entry of the directory has been made, renamed or removed since it was read, as its
// modification time tells (to the file system's clock tick).
bool ListingIsCurrent(const DirectoryListing& listing)
{
    struct stat info
    {};
    return stat(listing.Directory.c_str(), &info) == 0 &&
           info.st_mtim.tv_sec == listing.Modified.tv_sec &&
           info.st_mtim.tv_nsec == listing.Modified.tv_nsec;
}

// The directory's listing, read now when it has not been and readNow; nullptr when there is
// none.
DirectoryListing* ListingOf(const std::string& directory, bool readNow)
{
    const auto known =
        std::find_if(Listings.begin(), Listings.end(),
                     [&](const DirectoryListing& l) { return l.Directory == directory; });
    if (known != Listings.end()) {
        return &*known;
    }
    if (!readNow) {
        return nullptr;
    }
    DirectoryListing listing;
    listing.Directory = directory;
    if (!ReadListing(listing)) {
        return nullptr;
    }
    Listings.push_back(std::move(listing));
    return &Listings.back();
}

// Of the names that differ from the component only in case, the first in byte order that is
// there on the disk; empty when none is.
std::string ExistingCaseMatch(const std::string& directory, const std::vector<std::string>& names,
                              const std::string& component)
{
    for (const std::string& name : names) {
        if (name != component && strcasecmp(name.c_str(), component.c_str()) == 0 &&
            EntryExists(directory, name)) {
            return name;
        }
    }
    return {};
}

bool EntryExists(const std::string& directory, const std::string& name)
{
    struct stat info
    {};
    return lstat(JoinPath(directory, name).c_str(), &info) == 0;
}

// The existing entry of the directory that matches the component (an exact match first; of
// several that differ only in case, the first in byte order, so that every program of the
// system takes the same one); the component itself when none does. found tells whether an
// entry was found.
//
// Other nodes make, replace and remove files while this program runs, so the listing read once
// answers only what cannot mislead. A name listed exactly is the component itself, whether or
// not the file is still there (a path to a missing file is that name too, and every program of
// the system names its files alike). Any other name is looked for on the disk, exactly and then
// in the cases that the listing knows; only when none is there does the listing decide that no
// entry matches, and then only when the directory has not changed since it was read: otherwise
// it is read again. The name given out for a missing file is kept, since this program may make
// the file under it: a later look for it in another case finds it. A directory is read at the
// first name that is not there as it is spelt: where every name is (a node's drop-file
// directory), one look each costs less than a reading.
std::string MatchComponent(const std::string& directory, const std::string& component, bool& found)
{
    DirectoryListing* listing = ListingOf(directory, false);
    found = true;
    if (listing != nullptr &&
        std::binary_search(listing->Names.begin(), listing->Names.end(), component)) {
        return component;
    }
    if (EntryExists(directory, component)) {
        if (listing != nullptr) {
            listing->Names.insert(
                std::upper_bound(listing->Names.begin(), listing->Names.end(), component),
                component);
        }
        return component;
    }
    const bool justRead = listing == nullptr;
    if (justRead) {
        listing = ListingOf(directory, true);
    }
    if (listing == nullptr) {
        found = false;
        return component;
    }
    for (bool readAgain = justRead;; readAgain = true) {
        for (const std::vector<std::string>* names : {&listing->Names, &listing->Given}) {
            const std::string match = ExistingCaseMatch(directory, *names, component);
            if (!match.empty()) {
                return match;
            }
        }
        if (readAgain || ListingIsCurrent(*listing) || !ReadListing(*listing)) {
            break;
        }
    }
    if (std::find(listing->Given.begin(), listing->Given.end(), component) ==
        listing->Given.end()) {
        listing->Given.push_back(component);
    }
    found = false;
    return component;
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

bool IsDirectory(const std::string& path)
{
    struct stat info
    {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenOrRaise(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    return fd;
}

// Read and write, created when missing; a file that may only be read is still read. Records are
// written in place, so a symbolic link there is never followed (a link there is the access
// error): a planted link leads neither a write nor a read out of the game directory.
int OpenForRecords(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) {
        return fd >= 0 ? fd : (RaiseFileError(errno, path), -1);
    }
    return OpenOrRaise(path, O_RDONLY | O_NOFOLLOW);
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

// What the descriptor reads from its position on, up to maxLength bytes.
std::string ReadUpTo(int fd, long maxLength, const std::string& path)
{
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < static_cast<std::size_t>(maxLength)) {
        const std::size_t wanted =
            std::min(sizeof buffer, static_cast<std::size_t>(maxLength) - bytes.size());
        const ssize_t count = read(fd, buffer, wanted);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            RaiseFileError(errno, path);
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// Whether a file that is created anew waits until it is on the disk. The game's own data
// carries the game from one visit to the next: after a power loss the levels, the players, the
// date and the node records (and the installation's files) must be either the old file or the
// new one, so their bytes are forced to the disk before the rename and the directory after it,
// without which the new name could be lost though its bytes were kept. A file that serves one
// visit means nothing once a crash has ended that visit: the next visit writes its hand-over
// files anew, and a lock left behind is cleared by the stale-lock rule or TANGLO /R. Forcing
// those would make every start wait for the disk once per file, for nothing; they stay atomic,
// so that the visit never reads one half-written.
bool ForcedToDisk(FileLife life)
{
    return life == FileLife::GameData;
}

// Waits until the file's bytes, and what it takes to read them back, are on the disk. A file
// system that cannot force a file (EINVAL) has nothing to wait for.
void ForceToDisk(int fd, const std::string& path)
{
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EOPNOTSUPP) {
        RaiseFileError(errno, path);
    }
}

// Waits until the directory that holds the path, with its entry for the file, is on the disk.
void ForceDirectoryToDisk(const std::string& path)
{
    const std::string directory = ParentOf(path);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return; // a directory that may not be read cannot be forced either
    }
    const OpenFile file(fd);
    ForceToDisk(fd, directory);
}

// Marks a temporary as being written with a lock of its open file description, which
// RemoveLeftoverTemporaries tests for and which ends with the writer, however it ends. Where the
// file system refuses locks, the age of the temporary protects it alone.
void MarkBeingWritten(int fd)
{
    struct flock whole
    {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &whole);
}

// Creates a temporary file beside path holding the bytes (forced to the disk for game data),
// marked as being written while its descriptor, which is returned, stays open; name is set to
// its path.
int WriteTemporaryFile(const std::string& path, std::string_view bytes, FileLife life,
                       std::string& name)
{
    name = JoinPath(ParentOf(path), std::string(TemporaryPattern));
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        RaiseFileError(errno, path);
    }
    try {
        MarkBeingWritten(fd);
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) {
            RaiseFileError(errno, path);
        }
        WriteAllOrRaise(fd, bytes, path);
        if (ForcedToDisk(life)) {
            ForceToDisk(fd, path);
        }
    } catch (const RunTimeError&) {
        unlink(name.c_str());
        close(fd);
        throw;
    }
    return fd;
}

void CheckRecordNumber(long recordLength, long recordNumber, const std::string& path)
{
    if (recordNumber < 1 || recordLength < 1) {
        RaiseRunTimeError(BadRecordNumber, path, "Bad record number");
    }
}

// For a file system without hard links: an exclusive create, then the bytes.
bool CreateInPlaceExclusive(const std::string& path, std::string_view bytes, FileLife life)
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
    if (ForcedToDisk(life)) {
        ForceToDisk(fd, path);
        ForceDirectoryToDisk(path);
    }
    return true;
}

bool IsTemporaryName(std::string_view name)
{
    if (name.size() != TemporaryPattern.size() ||
        name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix) {
        return false;
    }
    for (const char c : name.substr(TemporaryPrefix.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// The file system's clock, read from a file made in the directory for the purpose: on a share
// the server sets the times, and its clock may differ from this machine's.
bool FileSystemNow(const std::string& directory, time_t& now)
{
    std::string name = JoinPath(directory, std::string(TemporaryPattern));
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const OpenFile file(fd);
    struct stat info
    {};
    const bool known = fstat(fd, &info) == 0;
    unlink(name.c_str());
    now = info.st_mtime;
    return known;
}

// Removes the temporary when it is left behind: not locked by a writer, and not written for a
// while. now is the file system's clock, read at the first temporary that needs it (0 before).
void RemoveIfLeftBehind(const std::string& directory, int directoryFd, const char* name,
                        time_t& now)
{
    const int fd =
        openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const OpenFile file(fd);
    struct stat info
    {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    struct flock whole
    {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        return; // a writer holds it, or locks cannot tell: it stays
    }
    if ((now == 0 && !FileSystemNow(directory, now)) || info.st_mtime > now - LeftoverAgeSeconds) {
        return;
    }
    // The name still names the file tested, and not one created under it since.
    struct stat named
    {};
    if (fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
        unlinkat(directoryFd, name, 0);
    }
}

// Opens the file and takes the shared lock of the hold on it; the descriptor, or -1 when the file
// is not there or cannot be locked.
int HoldFileOpen(const std::string& path)
{
    // Deliberately kept across the exec of the next program of the visit: the hold must never
    // lapse between two programs, or a start on this node could take the lock meanwhile. An
    // open file description's lock stays with the description (a lock of the process would go
    // with the first close of any descriptor of the file, and the lock is read often).
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct flock shared
    {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &shared) != 0) {
        close(fd);
        return -1;
    }
    if (HeldDescriptor >= 0) {
        close(HeldDescriptor);
    }
    HeldDescriptor = fd;
    return fd;
}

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

// Closes every other descriptor of this program that refers to the held file: the ones that
// the previous program of the visit held it with.
void LetGoOfOtherHolds(int fd, const struct stat& held)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir("/proc/self/fd"), closedir);
    if (!entries) {
        return; // they stay open, harmlessly, until the visit ends
    }
    std::vector<int> others;
    while (const dirent* entry = readdir(entries.get())) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        struct stat info
        {};
        if (end != entry->d_name && *end == '\0' && number > 2 && number != fd &&
            number != dirfd(entries.get()) && fstat(static_cast<int>(number), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_dev == held.st_dev && info.st_ino == held.st_ino) {
            others.push_back(static_cast<int>(number));
        }
    }
    for (const int other : others) {
        close(other);
    }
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
        bool found = false;
        const std::string name = exists ? MatchComponent(path, component, found) : component;
        path = JoinPath(path, name);
        exists = exists && found;
    }
    return path;
}

std::vector<std::string> ReadTextLines(std::string_view dosPath)
{
    return SplitTextLines(ReadFileBytes(dosPath));
}

void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life)
{
    WriteFileBytes(dosPath, JoinTextLines(lines), life);
}

bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life)
{
    const std::string path = HostPath(dosPath);
    std::string temporary;
    const OpenFile file(WriteTemporaryFile(path, JoinTextLines(lines), life, temporary));
    const int linked = link(temporary.c_str(), path.c_str());
    const int failure = errno;
    unlink(temporary.c_str());
    if (linked == 0) {
        if (ForcedToDisk(life)) {
            ForceDirectoryToDisk(path);
        }
        return true;
    }
    if (failure == EEXIST) {
        return false;
    }
    if (failure == EPERM || failure == EOPNOTSUPP) {
        return CreateInPlaceExclusive(path, JoinTextLines(lines), life);
    }
    RaiseFileError(failure, path);
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life)
{
    const std::string path = HostPath(dosPath);
    std::string temporary;
    const OpenFile file(WriteTemporaryFile(path, bytes, life, temporary));
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        unlink(temporary.c_str());
        RaiseFileError(failure, path);
    }
    if (ForcedToDisk(life)) {
        ForceDirectoryToDisk(path);
    }
}

void RemoveLeftoverTemporaries(std::string_view dosDirectory)
{
    const std::string directory = HostPath(dosDirectory);
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), closedir);
    if (!entries) {
        return;
    }
    time_t now = 0;
    while (const dirent* entry = readdir(entries.get())) {
        if (IsTemporaryName(entry->d_name)) {
            RemoveIfLeftBehind(directory, dirfd(entries.get()), entry->d_name, now);
        }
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

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life)
{
    const std::string from = HostPath(fromDosPath);
    const std::string to = HostPath(toDosPath);
    if (rename(from.c_str(), to.c_str()) == 0) {
        if (ForcedToDisk(life)) {
            ForceDirectoryToDisk(to);
            if (ParentOf(from) != ParentOf(to)) {
                ForceDirectoryToDisk(from);
            }
        }
        return true;
    }
    const int failure = errno;
    // With the new name's directory there, what is missing is the old name. The old name itself
    // is not looked at again: on a network share this machine's cache may still show it.
    if (failure == ENOENT && IsDirectory(ParentOf(to))) {
        return false;
    }
    RaiseFileError(failure, failure == ENOENT ? to : from);
}

std::string ReadFileBytes(std::string_view dosPath)
{
    const std::string path = HostPath(dosPath);
    const OpenFile file(OpenOrRaise(path, O_RDONLY));
    return ReadUpTo(file.Fd, LONG_MAX, path);
}

std::optional<std::string> ReadFileStart(std::string_view dosPath, long maxLength)
{
    const std::string path = HostPath(dosPath);
    // Neither a link followed nor a fifo waited for: what is there must be a plain file.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
        RaiseFileError(errno, path);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return ReadUpTo(fd, maxLength, path);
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
    const OpenFile file(OpenOrRaise(path, O_WRONLY | O_CREAT | O_NOFOLLOW));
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

bool TakeTurnInDirectory(std::string_view dosPath, const std::function<void()>& step)
{
    const OpenFile directory(open(HostPath(dosPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A turn is a few file operations long; one that is not over when it should be (a program
    // stopped or hung inside it) is waited out by the caller, which can give up: the lock is
    // only tried here, never waited for.
    if (directory.Fd >= 0 && flock(directory.Fd, LOCK_EX | LOCK_NB) != 0 &&
        (errno == EWOULDBLOCK || errno == EINTR)) {
        return false;
    }
    step();
    return true;
}

void HoldFile(std::string_view dosPath)
{
    HoldFileOpen(HostPath(dosPath));
}

void TakeOverHeldFile(std::string_view dosPath)
{
    const int fd = HoldFileOpen(HostPath(dosPath));
    struct stat info
    {};
    // This program's own hold stands: the descriptors that the previous program held the same
    // file with are let go.
    if (fd >= 0 && fstat(fd, &info) == 0) {
        LetGoOfOtherHolds(fd, info);
    }
}

bool FileHeld(std::string_view dosPath)
{
    const OpenFile file(
        open(HostPath(dosPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd < 0) {
        return false;
    }
    struct flock probe
    {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return fcntl(file.Fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void ReleaseHeldFile()
{
    if (HeldDescriptor >= 0) {
        close(HeldDescriptor);
        HeldDescriptor = -1;
    }
}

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
