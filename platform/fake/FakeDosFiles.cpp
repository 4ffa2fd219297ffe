// The stand-in files: kept in memory, keyed by the absolute upper-case DOS path; whole files
// read, lengths, deletes and records.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

// Keeps the files as strings in one map of the shared state Files, under absolute upper-case keys,
// so that different spellings of a path reach the same entry. Reads that need the file go through
// ExistingFile, which raises an error for a missing one; opens in the manner of record files go
// through WritableFile, which creates it empty. The program's own changes run the test's action
// before they touch the map, so that the action sees the state as it was. The setters in fake
// prepare the failures and odd files that the platform calls then meet.
std::string JoinComponents(char drive, std::string_view path);

} // namespace

namespace fake {

// The hold and turn functions work on this same state, so ResetFiles also ends holds and turns.
FilesState Files;

// With C:\DOOR current, "data/x.dat" gives C:\DOOR\DATA\X.DAT and "D:X" gives D:\X, because a
// current directory is kept for one drive only. Relies on CurrentDirectory starting with a drive
// letter and colon.
std::string AbsoluteKey(std::string_view dosPath)
{
    std::string path = UpperCase(std::string(dosPath));
    std::replace(path.begin(), path.end(), '/', '\\');
    const std::string& current = Files.CurrentDirectory;
    char drive = current[0];
    if (path.size() >= 2 && path[1] == ':') {
        const bool sameDrive = path[0] == drive;
        drive = path[0];
        path = path.substr(2);
        if (path.empty() || path[0] != '\\') {
            path = (sameDrive ? current.substr(2) : std::string()) + "\\" + path;
        }
    } else if (path.empty() || path[0] != '\\') {
        // In a root directory this makes a double backslash, which JoinComponents drops as an
        // empty component.
        path = current.substr(2) + "\\" + path;
    }
    return JoinComponents(drive, path);
}

} // namespace fake

namespace {

// "X:\A\B" from the components of path, with "." and ".." taken out.
std::string JoinComponents(char drive, std::string_view path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string component(path.substr(start, end - start));
        // A ".." at the root has nothing to take out and is dropped: C:\..\A becomes C:\A.
        if (component == ".." && !components.empty()) {
            components.pop_back();
        } else if (!component.empty() && component != "." && component != "..") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string key = std::string(1, drive) + ":";
    for (const std::string& component : components) {
        key += "\\" + component;
    }
    // Only a bare root keeps a closing backslash, as in "C:\".
    return components.empty() ? key + "\\" : key;
}

} // namespace

namespace fake {

const std::string& ExistingFile(const std::string& key)
{
    const auto found = Files.Files.find(key);
    if (found == Files.Files.end()) {
        RaiseRunTimeError(FileNotFound, key, "No such file or directory");
    }
    return found->second;
}

// A file that is there is returned at once, without the action or the write check, so refused
// writes don't stop it from being opened. Only creating one counts as a change.
std::string& WritableFile(const std::string& key)
{
    if (Files.Files.count(key) == 0) {
        // A removed name that still shows can be neither opened nor created here; its count is not
        // used up.
        if (Files.ShownAfterRemoval.count(key) != 0) {
            RaiseRunTimeError(FileNotFound, key, "No such file or directory");
        }
        // The action runs before the check, so it can still switch the write failure on or off for
        // this very create.
        AboutToChange(key);
        CheckWritesAllowed(key);
    }
    return Files.Files[key];
}

void CheckWritesAllowed(const std::string& key)
{
    if (Files.WriteFailure != 0) {
        RaiseRunTimeError(Files.WriteFailure, key, "write refused");
    }
}

void AboutToChange(const std::string& key)
{
    if (Files.BeforeChange) {
        Files.BeforeChange(key);
    }
}

// Records count from 1, which keeps the offset (recordNumber - 1) * recordLength from going below
// zero.
void CheckRecordNumber(long recordLength, long recordNumber, const std::string& key)
{
    if (recordNumber < 1 || recordLength < 1) {
        RaiseRunTimeError(63, key, "Bad record number");
    }
}

// Uses up one showing per call: a count of 2 answers true twice, then false.
bool TakeShownAfterRemoval(const std::string& key)
{
    const auto shown = Files.ShownAfterRemoval.find(key);
    if (shown == Files.ShownAfterRemoval.end()) {
        return false;
    }
    if (--shown->second <= 0) {
        Files.ShownAfterRemoval.erase(shown);
    }
    return true;
}

void CheckPlainFile(const std::string& key)
{
    if (Files.NotPlainFiles.count(key) != 0) {
        RaiseRunTimeError(75, key, "Too many levels of symbolic links");
    }
}

// A hold belongs to the file that was there, so a new file under the same name starts without one.
void ForgetHolds(const std::string& key)
{
    if (Files.OwnHold == key) {
        Files.OwnHold.reset();
    }
    Files.HeldElsewhere.erase(key);
}

void ResetFiles()
{
    Files = FilesState{};
}

// Resolved against the directory current until now: from C:\A\B, ".." leads to C:\A.
void SetCurrentDirectory(std::string_view dosDirectory)
{
    Files.CurrentDirectory = AbsoluteKey(dosDirectory);
}

// Placed by the test, so neither the change action nor the write failure applies, and the life
// noted for an earlier write is forgotten.
void PutFile(std::string_view dosPath, std::string_view bytes)
{
    Files.Files[AbsoluteKey(dosPath)] = std::string(bytes);
    Files.Lives.erase(AbsoluteKey(dosPath));
}

std::optional<std::string> GetFile(std::string_view dosPath)
{
    const auto found = Files.Files.find(AbsoluteKey(dosPath));
    if (found == Files.Files.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> FileNames()
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Files.Files) {
        names.push_back(name);
    }
    return names;
}

// Zero lets writes through again.
void FailWritesWith(int runTimeErrorNumber)
{
    Files.WriteFailure = runTimeErrorNumber;
}

void BeforeNextRename(std::function<void()> action)
{
    Files.BeforeRename = std::move(action);
}

void BeforeEachFileChange(std::function<void(const std::string& path)> action)
{
    Files.BeforeChange = std::move(action);
}

std::optional<FileLife> LifeOfLastWrite(std::string_view dosPath)
{
    const auto found = Files.Lives.find(AbsoluteKey(dosPath));
    if (found == Files.Lives.end()) {
        return std::nullopt;
    }
    return found->second;
}

void AfterFailedCreates(std::vector<std::function<void()>> actions)
{
    Files.AfterFailedCreates.assign(actions.begin(), actions.end());
}

void KeepShowingRemovedFile(std::string_view dosPath, int creates)
{
    Files.ShownAfterRemoval[AbsoluteKey(dosPath)] = creates;
}

void PutNotPlainFile(std::string_view dosPath)
{
    Files.NotPlainFiles.insert(AbsoluteKey(dosPath));
}

bool NotPlainFileThere(std::string_view dosPath)
{
    return Files.NotPlainFiles.count(AbsoluteKey(dosPath)) != 0;
}

} // namespace fake

std::vector<std::string> ReadTextLines(std::string_view dosPath, long maxLength)
{
    return SplitTextLines(ReadFileBytes(dosPath, maxLength));
}

bool FileExists(std::string_view dosPath)
{
    return fake::Files.Files.count(fake::AbsoluteKey(dosPath)) != 0;
}

long FileLength(std::string_view dosPath)
{
    return static_cast<long>(fake::ExistingFile(fake::AbsoluteKey(dosPath)).size());
}

std::string ReadFileForRecords(std::string_view dosPath, long maxLength)
{
    fake::CheckPlainFile(fake::AbsoluteKey(dosPath));
    return fake::WritableFile(fake::AbsoluteKey(dosPath))
        .substr(0, static_cast<std::size_t>(maxLength));
}

// A missing file is created and gives 0, which is why LoadNodeConfigFile can delete it straight
// afterwards.
long OpenForByteAccess(std::string_view dosPath)
{
    fake::CheckPlainFile(fake::AbsoluteKey(dosPath));
    return static_cast<long>(fake::WritableFile(fake::AbsoluteKey(dosPath)).size());
}

void DeleteFile(std::string_view dosPath)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    // Called for its error alone: a missing file fails before the action runs.
    fake::ExistingFile(key);
    fake::AboutToChange(key);
    fake::ForgetHolds(key);
    fake::Files.Files.erase(key);
}

std::string ReadFileBytes(std::string_view dosPath, long maxLength)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    fake::CheckPlainFile(key);
    return fake::ExistingFile(key).substr(0, static_cast<std::size_t>(maxLength));
}

// Unlike ReadFileBytes, a missing file gives nothing instead of an error.
std::optional<std::string> ReadFileStart(std::string_view dosPath, long maxLength)
{
    const auto found = fake::Files.Files.find(fake::AbsoluteKey(dosPath));
    if (found == fake::Files.Files.end()) {
        return std::nullopt;
    }
    return found->second.substr(0, static_cast<std::size_t>(maxLength));
}

bool FileHoldsBytes(std::string_view dosPath, std::string_view bytes)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    const auto found = fake::Files.Files.find(key);
    return found != fake::Files.Files.end() && fake::Files.NotPlainFiles.count(key) == 0 &&
           found->second == bytes;
}

// What lies past the end reads as zero bytes: record 3 of length 10 in a 25-byte file is its last
// 5 bytes and 5 zeros. A missing file is created and reads as all zeros.
std::string ReadRecord(std::string_view dosPath, long recordLength, long recordNumber)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    fake::CheckRecordNumber(recordLength, recordNumber, key);
    fake::CheckPlainFile(key);
    const std::string& bytes = fake::WritableFile(key);
    std::string record(static_cast<std::size_t>(recordLength), '\0');
    const std::size_t start = static_cast<std::size_t>((recordNumber - 1) * recordLength);
    // Beyond the end, substr would throw.
    if (start < bytes.size()) {
        const std::string present = bytes.substr(start, record.size());
        record.replace(0, present.size(), present);
    }
    return record;
}

void WriteRecord(std::string_view dosPath, long recordLength, long recordNumber,
                 std::string_view record)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    fake::CheckRecordNumber(recordLength, recordNumber, key);
    fake::CheckPlainFile(key);
    fake::AboutToChange(key);
    // Checked before the map is touched, so a refused write leaves neither a new file nor changed
    // bytes.
    fake::CheckWritesAllowed(key);
    std::string& bytes = fake::Files.Files[key];
    fake::Files.Lives[key] = FileLife::GameData;
    std::string whole(record.substr(0, static_cast<std::size_t>(recordLength)));
    whole.resize(static_cast<std::size_t>(recordLength), '\0');
    const std::size_t start = static_cast<std::size_t>((recordNumber - 1) * recordLength);
    // Grows the file but never cuts it: record 3 of length 10 written to an empty file makes 30
    // bytes, the first 20 zero, while later records in a longer file stay.
    if (bytes.size() < start + whole.size()) {
        bytes.resize(start + whole.size(), '\0');
    }
    bytes.replace(start, whole.size(), whole);
}

// A plain file of that name is left alone and gives false.
bool RemoveIfNotPlainFile(std::string_view dosPath)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    if (fake::Files.NotPlainFiles.count(key) == 0) {
        return false;
    }
    fake::AboutToChange(key);
    fake::Files.NotPlainFiles.erase(key);
    return true;
}
