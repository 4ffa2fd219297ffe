// The visit log: one line for each event of a visit (its start and its end and why, a hand-over,
// a new champion, a reset, a sysop's change) appended to TANGLO.LOG in the game directory, for
// the sysop to read later or follow with tail -f. TANGLO_LOG=PATH puts it elsewhere,
// TANGLO_LOG=none turns it off.
#pragma once

#include <string>
#include <string_view>

// The size past which the log is renamed to its old name and a new one started.
constexpr long long LargestLogBytes = 1024 * 1024;

// Appends the event's line to the log, whole or not at all: the date, time and zone, the process,
// the node (0: none), the program and the text, cleaned of control characters. A log that cannot
// be written (no room, no right to write, a name that is no file, another program that keeps it
// locked) is left as it is: the visit goes on as if the line had been written.
void LogEvent(int node, std::string_view text);

// When and by which process a line was written.
struct LogStamp
{
    std::string Date;     // the local date, "MM-DD-YYYY"
    double TimeOfDay = 0; // local seconds since midnight
    long ZoneOffset = 0;  // seconds east of UTC of that local time
    long ProcessId = 0;   // the same for every program of one visit (each starts the next in
                          // its place)
};

// The line as the log holds it, from the stamp, the node, the program's name and the event's
// text (code page 437, shown as UTF-8): for example
// "2027-01-03 14:05:09 +0100 pid 4242 node 1 TANGLO-M.OVL start JOHN DOE ..." and a line end.
std::string VisitLogLine(const LogStamp& stamp, int node, std::string_view program,
                         std::string_view text);

// The log's old name: its .LOG (in any case) replaced by .OLD, else .OLD added.
std::string OldLogPath(std::string_view path);
