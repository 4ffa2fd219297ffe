// The visit's lines in the visit log.
#include "door/DoorLog.h"

#include <csignal>
#include <string>

#include "door/DoorRun.h"
#include "door/terminal/VisitClock.h"
#include "platform/Environment.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"
#include "platform/Watch.h"

namespace {

std::string LineText(const VisitState& visit);

// The port and the endpoint that TANGLO_COM<n> names for it, or "local".
std::string LineText(const VisitState& visit)
{
    if (visit.LocalMode) {
        return "local";
    }
    // With ComPort 2 the variable looked up is TANGLO_COM2; when it is unset or empty, the text is
    // just "COM2".
    const std::string port = "COM" + std::to_string(visit.ComPort);
    const std::string endpoint = EnvironmentValue("TANGLO_" + port).value_or("");
    return endpoint.empty() ? port : port + " (" + endpoint + ")";
}

} // namespace

// A node number of 0 counts as not known.
int LogNode(const DoorRun& run)
{
    return run.Visit.NodeNumber != 0 ? run.Visit.NodeNumber : run.Visit.RecordNode;
}

void LogVisitStart(const DoorRun& run)
{
    const VisitState& visit = run.Visit;
    if (visit.IsReturning) {
        LogEvent(LogNode(run), "continue " + visit.CallerName + ", " +
                                   std::to_string(MinutesLeft(visit)) + " minutes left");
        return;
    }
    LogEvent(LogNode(run), "start " + visit.CallerName + ", line " + LineText(visit) + ", rate " +
                               visit.ConnectText + ", " + std::to_string(MinutesLeft(visit)) +
                               " minutes left");
}

// The first caller decides the reason; later calls return without writing or noting anything.
void LogVisitEnd(DoorRun& run, std::string_view why)
{
    if (run.EndLogged) {
        return;
    }
    // Set before the line is written, so a way out that interrupts the write does not log a second
    // end.
    run.EndLogged = true;
    // A visit may end before its drop file has named the caller.
    const std::string caller =
        run.Visit.CallerName.empty() ? "(caller not known yet)" : run.Visit.CallerName;
    // An own copy, since the same wording goes to the log and to NoteVisitEnd.
    const std::string reason = why.empty() ? "quit" : std::string(why);
    LogEvent(LogNode(run), "end " + caller + ": " + reason);
    NoteVisitEnd(reason);
}

void LogHangup(DoorRun& run)
{
    // Any value other than the two signals, including that of no signal at all, is logged as a
    // lost carrier.
    const int signalNumber = HangupSignalNumber();
    LogVisitEnd(run, signalNumber == SIGHUP    ? "hang-up signal (SIGHUP)"
                     : signalNumber == SIGTERM ? "termination signal (SIGTERM)"
                                               : "carrier lost");
}

// Called before the fatal-error line goes out to the caller, so this reason stands even when that
// line meets a lost carrier.
void LogFatalError(DoorRun& run, int number, std::string_view file)
{
    LogVisitEnd(run, "fatal error " + std::to_string(number) + " in " + std::string(file));
}

// Does not look at EndLogged, so a line can still follow the visit's end, as ReportErrorInHandler
// needs.
void LogVisitEvent(const DoorRun& run, std::string_view text)
{
    LogEvent(LogNode(run), text);
}
