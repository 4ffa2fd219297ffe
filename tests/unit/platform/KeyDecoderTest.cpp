/*
 * Feeds raw terminal bytes to DecodeKey, for the sysop's keyboard, and DecodeCallerKey, for the
 * caller's line, and checks the keys that come out. Both look at the front of a buffer and tell
 * how many bytes they used and which key those make. Nothing used means that the bytes may still
 * grow into a longer sequence; bytes used with an empty key are swallowed. Some tests check a
 * single step, often with a letter behind the sequence to show where it stops. Others go through
 * KeysOf, which repeats the step over a growing buffer, so that split reads and the time-out count
 * too.
 */
#include "platform/KeyDecoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// The form in which a key without a character is reported: a NUL, then the scan code.
std::string Scan(unsigned char code)
{
    // The s suffix keeps the NUL as a character; a plain literal would give an empty string and
    // lose it.
    return "\0"s + static_cast<char>(code);
}

// The keys that a run of bytes makes, decoded as it arrives in reads of the given size (as a
// network splits them), the way the key waits decode them: a key that needs more waits for the
// next read, and what is left when no more comes is decided as timed out.
std::vector<std::string> KeysOf(const std::string& bytes, std::size_t readSize, bool caller,
                                bool utf8 = false)
{
    std::vector<std::string> keys;
    // Bytes that arrived but are not yet decided; they stay here from one read to the next.
    std::string pending;
    const auto decode = [&](bool timedOut) {
        for (;;) {
            const DecodedKey key =
                caller ? DecodeCallerKey(pending, timedOut, utf8) : DecodeKey(pending, timedOut);
            // Either the buffer is empty or its bytes are an unfinished key. Without this return
            // the loop would never end, as nothing would be erased.
            if (key.Used == 0) {
                return;
            }
            pending.erase(0, key.Used);
            // An empty key with bytes used is a sequence or character that was dropped; it must
            // leave the buffer but is no key.
            if (!key.Key.empty()) {
                keys.push_back(key.Key);
            }
        }
    };
    for (std::size_t at = 0; at < bytes.size(); at += readSize) {
        pending += bytes.substr(at, readSize);
        decode(false);
    }
    // Settles what is still pending: a lone ESC becomes a key, while an unfinished sequence is
    // used up without one.
    decode(true);
    return keys;
}

// Key sequences as the clients send them, and the key each one is.
const struct
{
    const char* Name;
    std::string Bytes;
    // The code expected after the NUL; the tests pass it to the function Scan to build the whole
    // key.
    unsigned char Scan;
} ClientKeys[] = {
    {"xterm up", "\x1b[A", ScanUp},
    {"xterm down", "\x1b[B", ScanDown},
    {"xterm up, application cursor mode", "\x1bOA", ScanUp},
    {"xterm down, application cursor mode", "\x1bOB", ScanDown},
    {"xterm Home", "\x1b[H", ScanHome},
    {"xterm End", "\x1b[F", ScanEnd},
    {"xterm Home, application mode", "\x1bOH", ScanHome},
    {"xterm End, application mode", "\x1bOF", ScanEnd},
    {"xterm Page Up", "\x1b[5~", ScanPageUp},
    {"xterm Page Down", "\x1b[6~", ScanPageDown},
    {"xterm Ctrl up", "\x1b[1;5A", ScanUp},
    {"xterm Shift Page Down", "\x1b[6;2~", ScanPageDown},
    {"PuTTY Home", "\x1b[1~", ScanHome},
    {"PuTTY End", "\x1b[4~", ScanEnd},
    {"rxvt Home", "\x1b[7~", ScanHome},
    {"rxvt End", "\x1b[8~", ScanEnd},
    {"SyncTERM End", "\x1b[K", ScanEnd},
    {"SyncTERM Page Up", "\x1b[V", ScanPageUp},
    {"SyncTERM Page Down", "\x1b[U", ScanPageDown},
};

// The sysop's function keys, as every one of those clients sends them, and as VT100-style
// keyboards do (PuTTY's VT100+ function keys).
const struct
{
    const char* Name;
    std::string Bytes;
    unsigned char Scan;
} FunctionKeys[] = {
    {"F7", "\x1b[18~", ScanF7},         {"F8", "\x1b[19~", ScanF8},
    {"F10", "\x1b[21~", ScanF10},       {"Shift F10", "\x1b[21;2~", ScanF10},
    {"F7, VT100+", "\x1bOV", ScanF7},   {"F8, VT100+", "\x1bOW", ScanF8},
    {"F10, VT100+", "\x1bOY", ScanF10},
};

// Sequences that are no key of ours: the left and right cursor keys, Insert, Delete, the other
// function keys, bracketed paste and a cursor position report.
const std::string UnknownSequences[] = {
    "\x1b[C", "\x1b[D",   "\x1b[1;5D", "\x1b[2~", "\x1b[3~",   "\x1b[@",      "\x1bOP",
    "\x1bOt", "\x1b[11~", "\x1b[15~",  "\x1b[[A", "\x1b[200~", "\x1b[12;40R",
};

} // namespace

TEST(DecodeKey, TerminalSequencesBecomeScanCodes)
{
    for (const auto& c : ClientKeys) {
        SCOPED_TRACE(c.Name);
        // The x behind the sequence must stay unread: for ESC [ A, three bytes are used out of
        // four.
        const DecodedKey key = DecodeKey(c.Bytes + "x", false);
        EXPECT_EQ(key.Used, c.Bytes.size());
        EXPECT_EQ(key.Key, Scan(c.Scan));
    }
    for (const auto& c : FunctionKeys) {
        SCOPED_TRACE(c.Name);
        const DecodedKey key = DecodeKey(c.Bytes + "x", false);
        EXPECT_EQ(key.Used, c.Bytes.size());
        EXPECT_EQ(key.Key, Scan(c.Scan));
    }
}

TEST(DecodeKey, AltAndADigitAreTheSysopsKeysOnAKeyboardWithoutFunctionKeys)
{
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows, so a 7 written directly behind it would become part of the number.
    const struct
    {
        std::string Bytes;
        unsigned char Scan;
    } cases[] = {{"\x1b"
                  "7",
                  ScanF7},
                 {"\x1b"
                  "8",
                  ScanF8},
                 {"\x1b"
                  "0",
                  ScanF10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes.substr(1));
        const DecodedKey key = DecodeKey(c.Bytes + "x", false);
        // Both bytes make one key here, where ESC before another letter would use up only itself.
        EXPECT_EQ(key.Used, 2u);
        EXPECT_EQ(key.Key, Scan(c.Scan));
        // A caller's ESC and digit stay the two keys they were.
        EXPECT_EQ(KeysOf(c.Bytes, 2, true, true),
                  (std::vector<std::string>{"\x1b", c.Bytes.substr(1)}));
    }
    // Other digits stay ESC and the digit.
    EXPECT_EQ(KeysOf("\x1b"
                     "9",
                     2, false),
              (std::vector<std::string>{"\x1b", "9"}));
}

TEST(DecodeKey, PlainKeysAreOneCharacter)
{
    EXPECT_EQ(DecodeKey("ab", false).Key, "a");
    EXPECT_EQ(DecodeKey("ab", false).Used, 1u);
    EXPECT_EQ(DecodeKey("\r", false).Key, "\r");
    // DEL is what many terminals send for Backspace, so it comes out as backspace.
    EXPECT_EQ(DecodeKey("\x7f", false).Key, "\b");
}

TEST(DecodeKey, UnfinishedSequencesWaitForMoreBytes)
{
    // Each of these is the start of a longer sequence. Taking ESC as a key too early would let the
    // rest come in as typed characters.
    for (const std::string_view bytes : {"\x1b", "\x1b[", "\x1b[1", "\x1b[18", "\x1bO", "\x1b[["}) {
        SCOPED_TRACE(bytes.substr(1));
        EXPECT_EQ(DecodeKey(bytes, false).Used, 0u);
        EXPECT_EQ(DecodeCallerKey(bytes, false, false).Used, 0u);
    }
}

TEST(DecodeKey, LoneEscapeCountsOnlyAfterTheTimeout)
{
    const DecodedKey key = DecodeKey("\x1b", true);
    EXPECT_EQ(key.Used, 1u);
    EXPECT_EQ(key.Key, "\x1b");
    // A letter that starts no sequence decides the ESC at once, without the time-out. Only one
    // byte is used, so the x is still there to be the next key.
    EXPECT_EQ(DecodeKey("\x1bx", false).Key, "\x1b");
    EXPECT_EQ(DecodeKey("\x1bx", false).Used, 1u);
}

TEST(DecodeKey, UnknownSequencesAreConsumedWithoutAKey)
{
    for (const std::string& bytes : UnknownSequences) {
        SCOPED_TRACE(bytes.substr(1));
        const DecodedKey key = DecodeKey(bytes + "z", false);
        EXPECT_EQ(key.Used, bytes.size());
        EXPECT_EQ(key.Key, "");
        // The caller's decoder must swallow exactly the same bytes, or the tail of a sequence
        // would turn up in what the caller types.
        const DecodedKey callerKey = DecodeCallerKey(bytes + "z", false, true);
        EXPECT_EQ(callerKey.Used, bytes.size());
        EXPECT_EQ(callerKey.Key, "");
    }
    // On the time-out all three bytes go together; if only the ESC went, the bracket and the 1
    // would be read as typed keys.
    const DecodedKey unfinished = DecodeKey("\x1b[1", true);
    EXPECT_EQ(unfinished.Used, 3u);
    EXPECT_EQ(unfinished.Key, "");
}

TEST(DecodeKey, TheSysopsKeyboardTypesUtf8AsCodePage437)
{
    EXPECT_EQ(KeysOf("\xc3\xa9", 16, false), (std::vector<std::string>{"\x82"}));
    // Read one byte at a time, the three bytes of the double line give nothing until the third is
    // there, then the single character 0xCD.
    EXPECT_EQ(KeysOf("\xe2\x95\x90x", 1, false), (std::vector<std::string>{"\xcd", "x"}));
    // A character that code page 437 lacks, and a byte that is no UTF-8, are dropped.
    EXPECT_EQ(KeysOf("\xe2\x82\xac\x82y", 16, false), (std::vector<std::string>{"y"}));
}

TEST(DecodeCallerKey, ClientSequencesAreTheSysopsScanCodes)
{
    for (const auto& c : ClientKeys) {
        SCOPED_TRACE(c.Name);
        // The sequences are plain ASCII, so the caller's character set must make no difference to
        // them.
        for (const bool utf8 : {false, true}) {
            const DecodedKey key = DecodeCallerKey(c.Bytes + "x", false, utf8);
            EXPECT_EQ(key.Used, c.Bytes.size());
            EXPECT_EQ(key.Key, Scan(c.Scan));
        }
    }
}

TEST(DecodeCallerKey, TheSysopsFunctionKeysNeverComeFromACaller)
{
    for (const auto& c : FunctionKeys) {
        SCOPED_TRACE(c.Name);
        const DecodedKey key = DecodeCallerKey(c.Bytes + "x", false, false);
        // The sequence is recognised and used up whole, but gives no key: a caller can't press the
        // sysop's keys, nor does the rest of the sequence appear as text.
        EXPECT_EQ(key.Used, c.Bytes.size());
        EXPECT_EQ(key.Key, "");
    }
}

TEST(DecodeCallerKey, SequencesSplitAcrossReadsMakeTheSameKeys)
{
    // A guess typed with a cursor key, Page Down and End among its letters, as SyncTERM, xterm
    // and PuTTY send them.
    const std::string typed = "A\x1b[DB\x1b[6~C\x1bOF\x1b[4~\x1b[18~D\r";
    // Two sequences of the run are missing here: ESC [ D, the left cursor key, and ESC [ 18 ~, the
    // sysop's F7. The B and the D that follow them are letters and stay.
    const std::vector<std::string> keys = {
        "A", "B", Scan(ScanPageDown), "C", Scan(ScanEnd), Scan(ScanEnd), "D", "\r"};
    // Runs from one byte a read, where every sequence is cut at each place it can be, to the whole
    // run in one read.
    for (std::size_t readSize = 1; readSize <= typed.size(); ++readSize) {
        SCOPED_TRACE(readSize);
        EXPECT_EQ(KeysOf(typed, readSize, true), keys);
        EXPECT_EQ(KeysOf(typed, readSize, true, true), keys);
    }
}

TEST(DecodeCallerKey, EscapeAloneOrBeforeAnotherKeyStaysEscape)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Keys;
    } Cases[] = {
        {"lone ESC", "\x1b", {"\x1b"}},
        {"ESC then a letter (a terminal's Alt key)", "\x1bq", {"\x1b", "q"}},
        {"two ESCs", "\x1b\x1b", {"\x1b", "\x1b"}},
        {"ESC before a cursor key", "\x1b\x1b[A", {"\x1b", Scan(ScanUp)}},
        {"an unfinished sequence gives no key", "\x1b[12;", {}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Of two ESCs, the second decides the first and the time-out at the end decides the
        // second. Before a cursor key, the first ESC is a key and the second begins the sequence.
        EXPECT_EQ(KeysOf(c.Bytes, 1, true), c.Keys);
    }
    // The lone ESC of the first case gives nothing as long as the time-out has not come.
    EXPECT_EQ(DecodeCallerKey("\x1b", false, false).Used, 0u);
}

TEST(DecodeCallerKey, CharactersAreKeysOfTheirOwn)
{
    // The code page 437 characters of a caller's terminal that speaks code page 437 are keys of
    // their own; DEL, which many terminals send for Backspace, is backspace.
    EXPECT_EQ(KeysOf("a\x7f\x82\xc3\xa9", 1, true),
              (std::vector<std::string>{"a", "\b", "\x82", "\xc3", "\xa9"}));
    // DEL is backspace for a caller with UTF-8 as well.
    EXPECT_EQ(DecodeCallerKey("\x7f", false, true).Key, "\b");
}

TEST(DecodeCallerKey, Utf8ComesInAsCodePage437)
{
    // Dropped characters are followed by a plain one to show that decoding picks up again right
    // behind them. In the broken character, 0xC3 needs a continuation byte and x is none, so 0xC3
    // alone is dropped and x is a key.
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Keys;
    } Cases[] = {
        {"accented letters", "\xc3\xa9\xc3\xbc\xc3\x91", {"\x82", "\x81", "\xa5"}},
        {"German sharp s", "\xc3\x9f", {"\xe1"}},
        {"box drawing and blocks",
         "\xe2\x95\x90\xe2\x94\x82\xe2\x96\x88",
         {"\xcd", "\xb3", "\xdb"}},
        {"no-break space", "\xc2\xa0", {"\xff"}},
        {"letters between", "a\xc3\xa9z", {"a", "\x82", "z"}},
        {"a character code page 437 lacks is dropped", "\xe2\x82\xac!", {"!"}},
        {"a character of four bytes is dropped", "\xf0\x9f\x98\x80!", {"!"}},
        {"a stray continuation byte is dropped", "\x80\xbf!", {"!"}},
        {"an overlong form is dropped", "\xc0\xafx", {"x"}},
        {"a surrogate is dropped", "\xed\xa0\x80x", {"x"}},
        {"a broken character gives up its bytes, the key after it stays", "\xc3x", {"x"}},
        {"a character cut off at the end is dropped", "x\xe2\x95", {"x"}},
        {"ESC sequences still decode", "\xc3\xa9\x1b[B", {"\x82", Scan(ScanDown)}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        for (std::size_t readSize = 1; readSize <= c.Bytes.size(); ++readSize) {
            SCOPED_TRACE(readSize);
            // The result must not depend on where a character of several bytes is cut.
            EXPECT_EQ(KeysOf(c.Bytes, readSize, true, true), c.Keys);
        }
    }
    // Two of three bytes may still become a character, so they wait; only the time-out drops them,
    // as in the case of the character cut off at the end.
    EXPECT_EQ(DecodeCallerKey("\xe2\x95", false, true).Used, 0u);
}

TEST(DecodeCallerKey, CursorPositionReportsAreNoKeys)
{
    const struct
    {
        std::string Bytes;
        // Row and Column are 0 unless the sequence is a usable report: exactly two numbers, ended
        // by R. A missing row, a single number, three numbers, a row of 12345 or another final
        // letter all give 0 and 0.
        int Row;
        int Column;
    } Cases[] = {{"\x1b[1;1R", 1, 1},   {"\x1b[12;40R", 12, 40}, {"\x1b[25;80R", 25, 80},
                 {"\x1b[;5R", 0, 0},    {"\x1b[7R", 0, 0},       {"\x1b[12345;1R", 0, 0},
                 {"\x1b[1;2;3R", 0, 0}, {"\x1b[12;40n", 0, 0}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Bytes.substr(1));
        const DecodedKey key = DecodeCallerKey(c.Bytes + "x", false, false);
        // A report that is not usable is still used up whole, so that its digits never count as
        // typed.
        EXPECT_EQ(key.Used, c.Bytes.size());
        EXPECT_EQ(key.Key, "");
        EXPECT_EQ(key.ReportRow, c.Row);
        EXPECT_EQ(key.ReportColumn, c.Column);
    }
}
