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

int Node(const DoorRun& run);
std::string LineText(const VisitState& visit);

int Node(const DoorRun& run)
{
    return run.Visit.NodeNumber;
}

// The port and the endpoint that TANGLO_COM<n> names for it, or "local".
std::string LineText(const VisitState& visit)
{
    if (visit.LocalMode) {
        return "local";
    }
    const std::string port = "COM" + std::to_string(visit.ComPort);
    const std::string endpoint = EnvironmentValue("TANGLO_" + port).value_or("");
    return endpoint.empty() ? port : port + " (" + endpoint + ")";
}

} // namespace

void LogVisitStart(const DoorRun& run)
{
    const VisitState& visit = run.Visit;
    if (visit.IsReturning) {
        LogEvent(Node(run), "continue " + visit.CallerName + ", " +
                                std::to_string(MinutesLeft(visit)) + " minutes left");
        return;
    }
    LogEvent(Node(run), "start " + visit.CallerName + ", line " + LineText(visit) + ", rate " +
                            visit.ConnectText + ", " + std::to_string(MinutesLeft(visit)) +
                            " minutes left");
}

void LogVisitEnd(DoorRun& run, std::string_view why)
{
    if (run.EndLogged) {
        return;
    }
    run.EndLogged = true;
    const std::string reason = why.empty() ? "quit" : std::string(why);
    LogEvent(Node(run), "end " + run.Visit.CallerName + ": " + reason);
    NoteVisitEnd(reason);
}

void LogHangup(DoorRun& run)
{
    const int signalNumber = HangupSignalNumber();
    LogVisitEnd(run, signalNumber == SIGHUP    ? "hang-up signal (SIGHUP)"
                     : signalNumber == SIGTERM ? "termination signal (SIGTERM)"
                                               : "carrier lost");
}

void LogFatalError(DoorRun& run, int number, std::string_view file)
{
    LogVisitEnd(run, "fatal error " + std::to_string(number) + " in " + std::string(file));
}

void LogVisitEvent(const DoorRun& run, std::string_view text)
{
    LogEvent(Node(run), text);
}
