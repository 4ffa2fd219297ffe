// What the stand-in files share among their services: the files in memory, keyed by the
// absolute upper-case DOS path, and the steps every service takes with a key.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/FileWrites.h"

namespace fake {

struct FilesState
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
    // Another program's turn at the directory runs for this many more seconds (negative: for ever).
    double TurnSeconds = 0;
    // The files that this program holds, and that other running programs hold.
    std::optional<std::string> OwnHold;
    std::set<std::string> HeldElsewhere;
    std::string WriteNotice;
};

// The one store of the stand-in files, emptied by ResetFiles.
extern FilesState Files;

std::string AbsoluteKey(std::string_view dosPath);

const std::string& ExistingFile(const std::string& key);

// The file's bytes, created empty when missing. A file that a share's cache still shows after
// its removal is opened, not created, and so is not found.
std::string& WritableFile(const std::string& key);

void CheckWritesAllowed(const std::string& key);

void AboutToChange(const std::string& key);

void CheckRecordNumber(long recordLength, long recordNumber, const std::string& key);

// Whether an exclusive create still finds the file after its removal; counts that create.
bool TakeShownAfterRemoval(const std::string& key);

// A record file is never opened through a symbolic link: what is not a plain file is the
// access error.
void CheckPlainFile(const std::string& key);

// A file of that name made anew or removed is another file: holds of the old one do not hold it.
void ForgetHolds(const std::string& key);

} // namespace fake
