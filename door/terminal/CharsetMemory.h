// What each caller's terminal answered to the question about its code page, remembered in
// _TANGLO.CHR of the game directory, so that a caller seen before gets the first screen without
// waiting for the answer. gameDir ends in "\".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a caller's terminal answered: it moved one column for a UTF-8 character, or two, or it
// did not answer within the deadline.
enum class TerminalAnswer
{
    Utf8,
    Cp437,
    None
};

struct RememberedTerminal
{
    std::string CallerName;
    TerminalAnswer Answer = TerminalAnswer::None;
};

// As many callers as the player file has records for; past that the one remembered longest ago
// is forgotten.
constexpr std::size_t MostRememberedTerminals = 299;
// A longer name (no drop file writes one) is not remembered.
constexpr std::size_t LongestRememberedName = 64;

// The callers of the memory's text, the one remembered longest ago first: one line each, the
// answer's word (UTF8, CP437 or NONE), a blank and the caller's name. A line that is not such a
// record is ignored; of two records of one caller the later counts; past the bound the oldest go.
std::vector<RememberedTerminal> DecodeTerminalMemory(std::string_view bytes);
// The lines of the memory for the callers.
std::vector<std::string> EncodeTerminalMemory(const std::vector<RememberedTerminal>& callers);

// The caller's terminal as last remembered; none for a caller not remembered (or whose name
// cannot be).
std::optional<TerminalAnswer> RecallTerminalAnswer(const std::string& gameDir,
                                                   std::string_view callerName);
// Remembers the caller's answer, as the latest caller; the file is written only when the answer
// is new or differs from the one remembered.
void RememberTerminalAnswer(const std::string& gameDir, std::string_view callerName,
                            TerminalAnswer answer);
// Forgets every caller but the one named, as the resets that free the callers' places do; writes
// nothing when there is nobody else to forget.
void ForgetOtherCallersTerminals(const std::string& gameDir, std::string_view callerName);
