// The caller's terminal as the door meets it: its keys, read ahead until an escape sequence or
// a UTF-8 character is whole, and its code page, learnt at the start of a visit (from the
// terminal's answer, or at once from the answer it gave at an earlier visit). A hang-up while it
// asks the terminal throws CarrierDropped and runs no way out (CallerOutput.h).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "door/terminal/CharsetMemory.h"

struct CallerOutput;
struct VisitState;

// A cursor position report, the terminal's answer to a question about its cursor.
struct CursorReport
{
    int Row = 0;
    int Column = 0;
};

// The answer to the question about the terminal's code page while the visit goes on without it
// (the code page remembered from an earlier visit, or code page 437 after the deadline): its
// cursor position reports are taken out of the caller's keys as they come.
struct AwaitedAnswer
{
    bool Awaited = false;
    // When the question went out (VisitNow).
    double AskedAt = 0;
    // The deadline has passed without an answer, and that was acted on: only a late answer can
    // change the code page now.
    bool DeadlinePassed = false;
    std::vector<CursorReport> Reports;
    // What the memory held for the caller when the visit began, or was told since.
    std::optional<TerminalAnswer> Remembered;
};

// Keys read ahead of the key wait.
struct KeysAhead
{
    // The caller's bytes of a key not yet whole, and those typed while the start of the visit
    // waited for the terminal's answer; since when they wait (VisitNow).
    std::string CallerBytes;
    double CallerBytesSince = 0;
    // Keys of the local keyboard pressed while the start of the visit waited for that answer.
    std::deque<std::string> LocalKeys;
    AwaitedAnswer Answer;
};

// The caller's next key: one character, or character 0 plus the scan code of a cursor or
// paging key; "" while no key is whole. An escape sequence or a UTF-8 character that stays
// unfinished for half a second counts as it stands (a lone ESC is the key ESC). With
// lineLook false, only the bytes already received are read, without a look at the line.
std::string TakeCallerKey(KeysAhead& ahead, const VisitState& visit, bool lineLook);

// The caller's keys of one plain byte each (a printable character: no control key, no part of a
// sequence) that come next among the bytes already received, at most `most` of them, taken; none
// while a key of several bytes is unfinished. They are the keys that as many TakeCallerKey calls
// (lineLook false) would return one by one.
std::string TakeCallerPlainKeys(KeysAhead& ahead, std::size_t most);

// Seconds from now (VisitNow) until the caller's unfinished key counts as it stands; negative
// when there is none.
double CallerKeyTimeout(const KeysAhead& ahead, double now);

// Reads both keyboards without waiting and keeps what was typed for the first input, while the
// start of the visit waits for something else. Caller's bytes past what is kept are dropped, as
// a full receive buffer drops them. With the carrier gone, throws CarrierDropped.
void KeepKeysTypedMeanwhile(KeysAhead& ahead, const VisitState& visit);

// The local keyboard's next key: those pressed during the start of the visit first.
std::string TakeLocalKey(KeysAhead& ahead);

// Sets the code page of the caller's line from TANGLO_CHARSET<n> (n the caller's port): utf8,
// cp437, or auto (unset, or anything else), which asks an ANSI caller's terminal and takes code
// page 437 for a plain-text caller. A caller whose terminal the game directory remembers gets
// that code page at once, and the question goes out without a wait for its answer; any other
// waits for the answer (at most two seconds) and has it remembered. The code page is left in
// TANGLO_CHARSET<n> for the programs that the visit starts next, which then do not ask again.
void ChooseCallerCharset(KeysAhead& ahead, const CallerOutput& output, const VisitState& visit);

// Acts on the answer awaited, once it is whole (or once its deadline has passed while the line
// speaks UTF-8): when it tells another code page, the line switches to it, what the caller's
// screen shows since it was last cleared is sent again, and TANGLO_CHARSET<n> follows; the
// answer is remembered when it differs from the one remembered.
void SettleAwaitedAnswer(KeysAhead& ahead, const VisitState& visit);

// Seconds from now (VisitNow) until the deadline of the answer awaited needs acting on; negative
// when nothing is due.
double AwaitedAnswerTimeout(const KeysAhead& ahead, double now);

// Discards what the caller typed ahead, as PurgeInput does, except the answer awaited (whole
// reports, and one not yet whole at the end), which is kept for SettleAwaitedAnswer.
void PurgeCallerInput(KeysAhead& ahead, const VisitState& visit);
