// The stand-in files created anew and renamed: in one step, recording how each was written.
#include <string>
#include <utility>
#include <vector>

#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/RunTimeText.h"
#include "platform/TextLines.h"
#include "platform/fake/FakeFiles.h"

// Changes files held in memory, under the keys that AbsoluteKey makes of their DOS paths. A write,
// a create and a rename each call AboutToChange and then CheckWritesAllowed before touching the
// maps, so an exception from either leaves that change undone. Files and Lives change together, so
// that a test can ask how the bytes were last written.
void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines, FileLife life)
{
    WriteFileBytes(dosPath, JoinTextLines(lines), life);
}

bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines,
                             FileLife life)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    // Called ahead of the condition, not inside it, where a file already found would skip the call
    // and its count.
    const bool shown = fake::TakeShownAfterRemoval(key);
    if (fake::Files.Files.count(key) != 0 || shown || fake::Files.NotPlainFiles.count(key) != 0) {
        if (!fake::Files.AfterFailedCreates.empty()) {
            const std::function<void()> action = std::move(fake::Files.AfterFailedCreates.front());
            fake::Files.AfterFailedCreates.pop_front();
            action();
        }
        return false;
    }
    fake::AboutToChange(key);
    fake::CheckWritesAllowed(key);
    fake::ForgetHolds(key);
    fake::Files.Files[key] = JoinTextLines(lines);
    fake::Files.Lives[key] = life;
    return true;
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes, FileLife life)
{
    const std::string key = fake::AbsoluteKey(dosPath);
    fake::AboutToChange(key);
    fake::CheckWritesAllowed(key);
    fake::ForgetHolds(key);
    fake::Files.NotPlainFiles.erase(key);
    fake::Files.Files[key] = std::string(bytes);
    fake::Files.Lives[key] = life;
}

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath, FileLife life)
{
    const std::string fromKey = fake::AbsoluteKey(fromDosPath);
    const std::string toKey = fake::AbsoluteKey(toDosPath);
    if (fake::Files.BeforeRename) {
        const std::function<void()> action = std::move(fake::Files.BeforeRename);
        // A moved-from function may still hold its target. Emptied before the call, it runs once
        // even if the action itself renames a file.
        fake::Files.BeforeRename = nullptr;
        action();
    }
    if (fake::Files.Files.count(fromKey) == 0) {
        return false;
    }
    fake::AboutToChange(toKey);
    fake::CheckWritesAllowed(toKey);
    // Looked up anew, since the action that AboutToChange runs may have removed the file after the
    // first check.
    const auto found = fake::Files.Files.find(fromKey);
    if (found == fake::Files.Files.end()) {
        return false;
    }
    std::string bytes = std::move(found->second);
    fake::Files.Files.erase(found);
    // The target's old holds go before the source's are carried over; the other way round, the
    // carried hold would be lost.
    fake::ForgetHolds(toKey);
    fake::Files.Files[toKey] = std::move(bytes);
    // The hold stays with the file under its new name.
    if (fake::Files.OwnHold == fromKey) {
        fake::Files.OwnHold = toKey;
    }
    if (fake::Files.HeldElsewhere.erase(fromKey) != 0) {
        fake::Files.HeldElsewhere.insert(toKey);
    }
    fake::Files.Lives.erase(fromKey);
    fake::Files.Lives[toKey] = life;
    return true;
}
