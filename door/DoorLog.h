// The visit's lines in the visit log: its start, its end and why, and the events between, each
// with the visit's node.
#pragma once

#include <string_view>

struct DoorRun;

// The node that the visit's lines name: the drop file's, or before it is read (or when it names
// none) the node record's.
int LogNode(const DoorRun& run);

// "start" with the caller's name, the line, the rate and the minutes left; "continue" and the
// minutes left for a visit handed over from the other door program.
void LogVisitStart(const DoorRun& run);

// "end" with the caller's name and why the visit ended ("quit", "carrier lost", ...). A visit
// logs its end once: a way out that meets another on its way (a carrier lost during the closing
// lines) leaves the first one's line.
void LogVisitEnd(DoorRun& run, std::string_view why);

// The end of a visit whose caller is gone: a hang-up signal (SIGHUP, SIGTERM) or a lost carrier.
void LogHangup(DoorRun& run);

// The end of a visit by a run-time error, with its number and file.
void LogFatalError(DoorRun& run, int number, std::string_view file);

// Any other event of the visit (a hand-over, a new champion, a reset, a sysop's change).
void LogVisitEvent(const DoorRun& run, std::string_view text);
