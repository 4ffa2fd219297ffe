// The stand-in files: kept in memory, keyed by the absolute upper-case DOS path.
#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

struct FakeFilesState
{
    std::map<std::string, std::string> Files;
    // How each file was last written by the program under test.
    std::map<std::string, FileLife> Lives;
    std::string CurrentDirectory = "C:\\GAME";
    int WriteFailure = 0;
    std::function<void()> BeforeRename;
    std::function<void(const std::string& path)> BeforeChange;
    std::deque<std::function<void()>> AfterFailedCreates;
    // Files that exclusive creates still find, with how many more creates find them.
    std::map<std::string, int> ShownAfterRemoval;
    // Names that are there but are no plain file (a symbolic link, a directory, a fifo).
    std::set<std::string> NotPlainFiles;
    // Another program's turn at the directory runs for this many more tries (-1: for ever).
    int TurnsTaken = 0;
    // The files that this program holds, and that other running programs hold.
    std::optional<std::string> OwnHold;
    std::set<std::string> HeldElsewhere;
    std::string WriteNotice;
};

FakeFilesState Files;

std::string AbsoluteKey(std::string_view dosPath);
std::string JoinComponents(char drive, std::string_view path);
const std::string& ExistingFile(const std::string& key);
std::string& WritableFile(const std::string& key);
void CheckWritesAllowed(const std::string& key);
void AboutToChange(const std::string& key);
void CheckRecordNumber(long recordLength, long recordNumber, const std::string& key);
bool TakeShownAfterRemoval(const std::string& key);
void CheckPlainFile(const std::string& key);
void ForgetHolds(const std::string& key);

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
        path = current.substr(2) + "\\" + path;
    }
    return JoinComponents(drive, path);
}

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
    return components.empty() ? key + "\\" : key;
}

const std::string& ExistingFile(const std::string& key)
{
    const auto found = Files.Files.find(key);
    if (found == Files.Files.end()) {
        RaiseRunTimeError(FileNotFound, key, "No such file or directory");
    }
    return found->second;
}

// The file's bytes, created empty when missing. A file that a share's cache still shows after
// its removal is opened, not created, and so is not found.
std::string& WritableFile(const std::string& key)
{
    if (Files.Files.count(key) == 0) {
        if (Files.ShownAfterRemoval.count(key) != 0) {
            RaiseRunTimeError(FileNotFound, key, "No such file or directory");
        }
        AboutToChange(key);
        CheckWritesAllowed(key);
    }
    return Files.Files[key];
}

void CheckRecordNumber(long recordLength, long recordNumber, const std::string& key)
{
    if (recordNumber < 1 || recordLength < 1) {
        RaiseRunTimeError(63, key, "Bad record number");
    }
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

// Whether an exclusive create still finds the file after its removal; counts that create.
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

// A record file is never opened through a symbolic link: what is not a plain file is the
// access error.
void CheckPlainFile(const std::string& key)
{
    if (Files.NotPlainFiles.count(key) != 0) {
        RaiseRunTimeError(75, key, "Too many levels of symbolic links");
    }
}

// A file of that name made anew or removed is another file: holds of the old one do not hold it.
void ForgetHolds(const std::string& key)
{
    if (Files.OwnHold == key) {
        Files.OwnHold.reset();
    }
    Files.HeldElsewhere.erase(key);
}

} // namespace

namespace fake {

void ResetFiles()
{
    Files = FakeFilesState{};
}

void SetCurrentDirectory(std::string_view dosDirectory)
{
    Files.CurrentDirectory = AbsoluteKey(dosDirectory);
}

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

void TakeDirectoryTurnElsewhere(int tries)
{
    Files.TurnsTaken = tries;
}

void HoldFileElsewhere(std::string_view dosPath, bool held)
{
    if (held) {
        Files.HeldElsewhere.insert(AbsoluteKey(dosPath));
    } else {
        Files.HeldElsewhere.erase(AbsoluteKey(dosPath));
    }
}

std::optional<std::string> FileHeldHere()
{
    return Files.OwnHold;
}

void SetDirectoryWriteNotice(std::string_view notice)
{
    Files.WriteNotice = std::string(notice);
}

} // namespace fake

std::string HostPath(std::string_view dosPath)
{
    return AbsoluteKey(dosPath);
}

std::vector<std::string> ReadTextLines(std::string_view dosPath)
{
    return SplitTextLines(ExistingFile(AbsoluteKey(dosPath)));
}

void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life)
{
    WriteFileBytes(dosPath, JoinTextLines(lines), life);
}

bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life)
{
    const std::string key = AbsoluteKey(dosPath);
    const bool shown = TakeShownAfterRemoval(key);
    if (Files.Files.count(key) != 0 || shown || Files.NotPlainFiles.count(key) != 0) {
        if (!Files.AfterFailedCreates.empty()) {
            const std::function<void()> action = std::move(Files.AfterFailedCreates.front());
            Files.AfterFailedCreates.pop_front();
            action();
        }
        return false;
    }
    AboutToChange(key);
    CheckWritesAllowed(key);
    ForgetHolds(key);
    Files.Files[key] = JoinTextLines(lines);
    Files.Lives[key] = life;
    return true;
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life)
{
    const std::string key = AbsoluteKey(dosPath);
    AboutToChange(key);
    CheckWritesAllowed(key);
    ForgetHolds(key);
    Files.NotPlainFiles.erase(key);
    Files.Files[key] = std::string(bytes);
    Files.Lives[key] = life;
}

// The stand-in files have no temporaries of their own: a test puts one (".TANGLO-" and six
// characters) to see that the program clears it. Whether one is still being written is the
// real platform's to tell.
void RemoveLeftoverTemporaries(std::string_view dosDirectory)
{
    const std::string prefix = AbsoluteKey(std::string(dosDirectory) + "\\.TANGLO-");
    for (auto file = Files.Files.begin(); file != Files.Files.end();) {
        const bool temporary = file->first.size() == prefix.size() + 6 &&
                               file->first.compare(0, prefix.size(), prefix) == 0;
        if (temporary) {
            AboutToChange(file->first);
        }
        file = temporary ? Files.Files.erase(file) : std::next(file);
    }
}

bool FileExists(std::string_view dosPath)
{
    return Files.Files.count(AbsoluteKey(dosPath)) != 0;
}

long FileLength(std::string_view dosPath)
{
    return static_cast<long>(ExistingFile(AbsoluteKey(dosPath)).size());
}

long OpenForByteAccess(std::string_view dosPath)
{
    CheckPlainFile(AbsoluteKey(dosPath));
    return static_cast<long>(WritableFile(AbsoluteKey(dosPath)).size());
}

void DeleteFile(std::string_view dosPath)
{
    const std::string key = AbsoluteKey(dosPath);
    ExistingFile(key);
    AboutToChange(key);
    ForgetHolds(key);
    Files.Files.erase(key);
}

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life)
{
    const std::string fromKey = AbsoluteKey(fromDosPath);
    const std::string toKey = AbsoluteKey(toDosPath);
    if (Files.BeforeRename) {
        const std::function<void()> action = std::move(Files.BeforeRename);
        Files.BeforeRename = nullptr;
        action();
    }
    if (Files.Files.count(fromKey) == 0) {
        return false;
    }
    AboutToChange(toKey);
    CheckWritesAllowed(toKey);
    const auto found = Files.Files.find(fromKey);
    if (found == Files.Files.end()) {
        return false;
    }
    std::string bytes = std::move(found->second);
    Files.Files.erase(found);
    ForgetHolds(toKey);
    Files.Files[toKey] = std::move(bytes);
    // The hold stays with the file under its new name.
    if (Files.OwnHold == fromKey) {
        Files.OwnHold = toKey;
    }
    if (Files.HeldElsewhere.erase(fromKey) != 0) {
        Files.HeldElsewhere.insert(toKey);
    }
    Files.Lives.erase(fromKey);
    Files.Lives[toKey] = life;
    return true;
}

std::string ReadFileBytes(std::string_view dosPath)
{
    return ExistingFile(AbsoluteKey(dosPath));
}

std::optional<std::string> ReadFileStart(std::string_view dosPath, long maxLength)
{
    const auto found = Files.Files.find(AbsoluteKey(dosPath));
    if (found == Files.Files.end()) {
        return std::nullopt;
    }
    return found->second.substr(0, static_cast<std::size_t>(maxLength));
}

bool FileHoldsBytes(std::string_view dosPath, std::string_view bytes)
{
    const std::string key = AbsoluteKey(dosPath);
    const auto found = Files.Files.find(key);
    return found != Files.Files.end() && Files.NotPlainFiles.count(key) == 0 &&
           found->second == bytes;
}

std::string ReadRecord(std::string_view dosPath, long recordLength, long recordNumber)
{
    const std::string key = AbsoluteKey(dosPath);
    CheckRecordNumber(recordLength, recordNumber, key);
    CheckPlainFile(key);
    const std::string& bytes = WritableFile(key);
    std::string record(static_cast<std::size_t>(recordLength), '\0');
    const std::size_t start = static_cast<std::size_t>((recordNumber - 1) * recordLength);
    if (start < bytes.size()) {
        const std::string present = bytes.substr(start, record.size());
        record.replace(0, present.size(), present);
    }
    return record;
}

void WriteRecord(std::string_view dosPath, long recordLength, long recordNumber,
                 std::string_view record)
{
    const std::string key = AbsoluteKey(dosPath);
    CheckRecordNumber(recordLength, recordNumber, key);
    CheckPlainFile(key);
    AboutToChange(key);
    CheckWritesAllowed(key);
    std::string& bytes = Files.Files[key];
    Files.Lives[key] = FileLife::GameData;
    std::string whole(record.substr(0, static_cast<std::size_t>(recordLength)));
    whole.resize(static_cast<std::size_t>(recordLength), '\0');
    const std::size_t start = static_cast<std::size_t>((recordNumber - 1) * recordLength);
    if (bytes.size() < start + whole.size()) {
        bytes.resize(start + whole.size(), '\0');
    }
    bytes.replace(start, whole.size(), whole);
}

bool RemoveIfNotPlainFile(std::string_view dosPath)
{
    const std::string key = AbsoluteKey(dosPath);
    if (Files.NotPlainFiles.count(key) == 0) {
        return false;
    }
    AboutToChange(key);
    Files.NotPlainFiles.erase(key);
    return true;
}

bool TakeTurnInDirectory(std::string_view dosPath, const std::function<void()>& step)
{
    static_cast<void>(dosPath);
    if (Files.TurnsTaken != 0) {
        if (Files.TurnsTaken > 0) {
            --Files.TurnsTaken;
        }
        return false;
    }
    step();
    return true;
}

void HoldFile(std::string_view dosPath)
{
    const std::string key = AbsoluteKey(dosPath);
    if (Files.Files.count(key) != 0) {
        Files.OwnHold = key;
    }
}

void TakeOverHeldFile(std::string_view dosPath)
{
    HoldFile(dosPath);
}

bool FileHeld(std::string_view dosPath)
{
    const std::string key = AbsoluteKey(dosPath);
    return Files.OwnHold == key || Files.HeldElsewhere.count(key) != 0;
}

void ReleaseHeldFile()
{
    Files.OwnHold.reset();
}

std::string DirectoryWriteNotice(std::string_view dosDirectory)
{
    static_cast<void>(dosDirectory);
    return Files.WriteNotice;
}

std::string FileWriteNotice(std::string_view file, std::string_view dosDirectory)
{
    static_cast<void>(file);
    return DirectoryWriteNotice(dosDirectory);
}
