// DOS names on Linux: drives mapped through TANGLO_DRIVE_<X>, components matched without
// regard to case against the directory's listing.
#include "platform/DosNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/real/HostFiles.h"

namespace {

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
    // The name that the last look in the directory found missing against a reading that was
    // current then; empty when the last look was of another kind.
    std::string FoundMissing;
};

std::vector<DirectoryListing> Listings;

std::string PathStart(std::string_view dosPath, std::size_t& componentsAt);
bool ReadListing(DirectoryListing& listing);
bool ListingIsCurrent(const DirectoryListing& listing);
DirectoryListing* ListingOf(const std::string& directory, bool readNow);
std::string ExistingCaseMatch(const std::string& directory, const std::vector<std::string>& names,
                              const std::string& component);
bool EntryExists(const std::string& directory, const std::string& name);
std::string MatchComponent(const std::string& directory, const std::string& component, bool& found);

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
    if (listing != nullptr) {
        listing->FoundMissing.clear();
    }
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
        if (readAgain || ListingIsCurrent(*listing)) {
            listing->FoundMissing = component;
            break;
        }
        if (!ReadListing(*listing)) {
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

} // namespace

void NoteEntryMade(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    DirectoryListing* listing =
        slash == std::string::npos ? nullptr : ListingOf(ParentOf(path), false);
    const std::string name = path.substr(slash + 1);
    if (listing == nullptr || listing->FoundMissing != name) {
        return;
    }
    listing->FoundMissing.clear();
    struct stat info
    {};
    if (stat(listing->Directory.c_str(), &info) != 0) {
        return;
    }
    listing->Names.insert(std::upper_bound(listing->Names.begin(), listing->Names.end(), name),
                          name);
    listing->Modified = info.st_mtim;
}

std::vector<std::string> ReadDirectoryNames(const std::string& directory)
{
    DirectoryListing* listing = ListingOf(directory, false);
    if (listing != nullptr && !ReadListing(*listing)) {
        return {};
    }
    if (listing == nullptr) {
        listing = ListingOf(directory, true);
    }
    return listing != nullptr ? listing->Names : std::vector<std::string>();
}

std::string HostPath(std::string_view dosPath)
{
    bool mayExist = true;
    return HostPathLooked(dosPath, mayExist);
}

std::string HostPathLooked(std::string_view dosPath, bool& mayExist)
{
    std::size_t at = 0;
    std::string path = PathStart(dosPath, at);
    mayExist = true;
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
        const std::string name = mayExist ? MatchComponent(path, component, found) : component;
        path = JoinPath(path, name);
        mayExist = mayExist && found;
    }
    return path;
}
