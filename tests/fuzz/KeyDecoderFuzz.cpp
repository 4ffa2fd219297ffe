// The local keyboard's bytes turned into keys, as the console takes them: bytes pile up as they
// arrive and are decoded while a decision can be made; what is left when the keyboard stays
// quiet is decided at once. How the bytes were cut into pieces must not change the keys, and
// every decision must use bytes and give one of the door's forms of a key.
#include <string>
#include <vector>

#include "platform/KeyDecoder.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

void DecodeWaiting(std::string& pending, bool timedOut, std::vector<std::string>& keys);
std::vector<std::string> KeysOf(std::string_view bytes, std::size_t pieceLength);
bool IsKeyForm(const std::string& key);

// Decodes the pending bytes while a decision can be made, as the console does; with timedOut
// every byte must be decided.
void DecodeWaiting(std::string& pending, bool timedOut, std::vector<std::string>& keys)
{
    while (!pending.empty()) {
        const DecodedKey key = DecodeKey(pending, timedOut);
        CheckFinding(key.Used <= pending.size(), "a key used more bytes than were there");
        CheckFinding(IsKeyForm(key.Key), "a key of no form the door knows");
        if (key.Used == 0) {
            CheckFinding(!timedOut, "bytes left undecided after the keyboard went quiet");
            return;
        }
        pending.erase(0, key.Used);
        if (!key.Key.empty()) {
            keys.push_back(key.Key);
        }
    }
}

std::vector<std::string> KeysOf(std::string_view bytes, std::size_t pieceLength)
{
    std::vector<std::string> keys;
    std::string pending;
    for (std::size_t at = 0; at < bytes.size(); at += pieceLength) {
        pending.append(bytes.substr(at, pieceLength));
        DecodeWaiting(pending, false, keys);
    }
    DecodeWaiting(pending, true, keys);
    return keys;
}

// Empty (an unknown sequence), one character, or character 0 and a scan code.
bool IsKeyForm(const std::string& key)
{
    return key.size() <= 1 || (key.size() == 2 && key[0] == '\0' && key[1] != '\0');
}

} // namespace

void FuzzKeyDecoder(std::string_view input)
{
    const std::vector<std::string> whole = KeysOf(input, input.size() + 1);
    for (const std::size_t pieceLength : {1, 2, 5}) {
        CheckFinding(KeysOf(input, pieceLength) == whole,
                     "the pieces the bytes arrived in changed the keys");
    }
}
