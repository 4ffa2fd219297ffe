// What each caller's terminal answered to the question about its code page, remembered in the
// game directory.
#include "door/terminal/CharsetMemory.h"

#include <algorithm>
#include <iterator>

#include "platform/DosFiles.h"
#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/TextLines.h"

namespace {

constexpr std::string_view MemoryFileName = "_TANGLO.CHR";
// The memory of MostRememberedTerminals callers with the longest names is smaller than this; a
// file that is larger was not written by the door, and only its records within this are read.
constexpr long MostMemoryBytes = 32768;

struct AnswerWord
{
    TerminalAnswer Answer;
    std::string_view Word;
};

constexpr AnswerWord AnswerWords[] = {{TerminalAnswer::Utf8, "UTF8"},
                                      {TerminalAnswer::Cp437, "CP437"},
                                      {TerminalAnswer::None, "NONE"}};

bool IsRememberedName(std::string_view name);
std::optional<TerminalAnswer> AnswerOfWord(std::string_view word);
std::string_view WordOfAnswer(TerminalAnswer answer);
std::vector<RememberedTerminal>::iterator FindCaller(std::vector<RememberedTerminal>& callers,
                                                     std::string_view callerName);
std::string MemoryPath(const std::string& gameDir);
std::vector<RememberedTerminal> ReadMemory(const std::string& gameDir);
void WriteMemory(const std::string& gameDir, const std::vector<RememberedTerminal>& callers);

// A name that a line of the memory can hold and give back as it was: characters only (the
// drop file's name is read so), within the length.
bool IsRememberedName(std::string_view name)
{
    if (name.empty() || name.size() > LongestRememberedName) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < ' ' || code == 0x7F;
    });
}

std::optional<TerminalAnswer> AnswerOfWord(std::string_view word)
{
    for (const AnswerWord& known : AnswerWords) {
        if (known.Word == word) {
            return known.Answer;
        }
    }
    return std::nullopt;
}

std::string_view WordOfAnswer(TerminalAnswer answer)
{
    for (const AnswerWord& known : AnswerWords) {
        if (known.Answer == answer) {
            return known.Word;
        }
    }
    return AnswerWords[2].Word;
}

std::vector<RememberedTerminal>::iterator FindCaller(std::vector<RememberedTerminal>& callers,
                                                     std::string_view callerName)
{
    return std::find_if(callers.begin(), callers.end(), [callerName](const auto& caller) {
        return caller.CallerName == callerName;
    });
}

std::string MemoryPath(const std::string& gameDir)
{
    return gameDir + std::string(MemoryFileName);
}

// The memory as the file holds it: no file (or no plain file) remembers nobody. A file cut off
// at the bound loses its last, cut line. The memory only spares a caller the question: a file
// that cannot be read (on a network share, one that another machine replaces that moment) is
// no memory, and never ends the visit.
std::vector<RememberedTerminal> ReadMemory(const std::string& gameDir)
{
    std::optional<std::string> bytes;
    try {
        bytes = ReadFileStart(MemoryPath(gameDir), MostMemoryBytes + 1);
    } catch (const RunTimeError&) {
        return {};
    }
    if (!bytes) {
        return {};
    }
    if (static_cast<long>(bytes->size()) > MostMemoryBytes) {
        const std::size_t lastEnd = bytes->rfind('\n', static_cast<std::size_t>(MostMemoryBytes));
        bytes->resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return DecodeTerminalMemory(*bytes);
}

// Replaced in one step, so that a program killed while it writes leaves the old memory or the
// new one. It is not forced to the disk: a memory lost to a power failure costs each caller one
// question at the next visit, as a first visit does; so does one that cannot be written (no
// room, or a network share that refuses the replace that moment), which never ends the visit.
void WriteMemory(const std::string& gameDir, const std::vector<RememberedTerminal>& callers)
{
    try {
        WriteTextFile(MemoryPath(gameDir), EncodeTerminalMemory(callers), FileLife::OneVisit);
    } catch (const RunTimeError&) {
        // the next visit asks again
    }
}

} // namespace

std::vector<RememberedTerminal> DecodeTerminalMemory(std::string_view bytes)
{
    std::vector<RememberedTerminal> callers;
    for (const std::string& line : SplitTextLines(bytes)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            continue;
        }
        const std::optional<TerminalAnswer> answer = AnswerOfWord(line.substr(0, blank));
        const std::string name = line.substr(blank + 1);
        if (!answer || !IsRememberedName(name)) {
            continue;
        }
        const auto earlier = FindCaller(callers, name);
        if (earlier != callers.end()) {
            callers.erase(earlier);
        }
        callers.push_back({name, *answer});
    }
    if (callers.size() > MostRememberedTerminals) {
        callers.erase(callers.begin(),
                      callers.end() - static_cast<std::ptrdiff_t>(MostRememberedTerminals));
    }
    return callers;
}

std::vector<std::string> EncodeTerminalMemory(const std::vector<RememberedTerminal>& callers)
{
    std::vector<std::string> lines;
    lines.reserve(callers.size());
    for (const RememberedTerminal& caller : callers) {
        lines.push_back(std::string(WordOfAnswer(caller.Answer)) + " " + caller.CallerName);
    }
    return lines;
}

std::optional<TerminalAnswer> RecallTerminalAnswer(const std::string& gameDir,
                                                   std::string_view callerName)
{
    if (!IsRememberedName(callerName)) {
        return std::nullopt;
    }
    std::vector<RememberedTerminal> callers = ReadMemory(gameDir);
    const auto found = FindCaller(callers, callerName);
    if (found == callers.end()) {
        return std::nullopt;
    }
    return found->Answer;
}

void RememberTerminalAnswer(const std::string& gameDir, std::string_view callerName,
                            TerminalAnswer answer)
{
    if (!IsRememberedName(callerName)) {
        return;
    }
    // Read afresh: other nodes may have remembered their callers since this visit began.
    std::vector<RememberedTerminal> callers = ReadMemory(gameDir);
    const auto found = FindCaller(callers, callerName);
    if (found != callers.end()) {
        if (found->Answer == answer) {
            return;
        }
        callers.erase(found);
    } else if (callers.size() == MostRememberedTerminals) {
        callers.erase(callers.begin());
    }
    callers.push_back({std::string(callerName), answer});
    WriteMemory(gameDir, callers);
}

void ForgetOtherCallersTerminals(const std::string& gameDir, std::string_view callerName)
{
    std::vector<RememberedTerminal> callers = ReadMemory(gameDir);
    const auto others = std::remove_if(callers.begin(), callers.end(), [callerName](const auto& c) {
        return c.CallerName != callerName;
    });
    if (others == callers.end()) {
        return;
    }
    callers.erase(others, callers.end());
    WriteMemory(gameDir, callers);
}
