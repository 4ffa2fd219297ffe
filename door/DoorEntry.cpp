// The entry of both door programs: the start of the visit, the rest of the run, and the one
// place where every run-time error, carrier loss and program end is caught.
#include "door/DoorEntry.h"

#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "door/DoorExits.h"
#include "door/DoorLog.h"
#include "door/DoorRun.h"
#include "door/VisitStart.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/SerialPortKit.h"
#include "platform/StopReport.h"
#include "platform/WriteNotices.h"
#include "platform/crossing/CrossingFiles.h"

namespace {

constexpr int OutOfMemory = 7;
constexpr int PermissionDenied = 70;

void ShowStartFailure(const RunTimeError& error);
void ReportErrorInHandler(const DoorRun& run, const RunTimeError& error);
void FinishProgram();

// A hand-over file that could not be read before the visit's error handling exists: a plain
// notice on the local screen and one line on standard error.
void ShowStartFailure(const RunTimeError& error)
{
    const std::string hint = EndsWith(UpperCase(error.File), GameDirFileName)
                                 ? " - run TANGLO /I first"
                                 : " - start the door through TANGLO";
    const std::size_t nameStart = error.File.find_last_of("\\/");
    const std::string name =
        nameStart == std::string::npos ? error.File : error.File.substr(nameStart + 1);
    ShowStopNotice(0, "TANGLO: cannot read " + name + hint,
                   " (error " + std::to_string(error.Number) + " in " + error.File + ": " +
                       error.Reason + ")");
}

// The platform's own report of an error that met the visit while it was already failing.
void ReportErrorInHandler(const DoorRun& run, const RunTimeError& error)
{
    // The terminal is given back first, so that a console that is standard error too shows
    // the line as it is.
    CloseConsole();
    std::fprintf(stderr, "TANGLO: run-time error %d in %s: %s\n", error.Number, error.File.c_str(),
                 error.Reason.c_str());
    LogVisitEvent(run, "stop: run-time error " + std::to_string(error.Number) + " in " +
                           error.File + " while the visit ended: " + error.Reason);
}

void FinishProgram()
{
    if (PortIsOpen()) {
        FlushPort();
        ClosePort();
    }
    PresentScreen();
    CloseConsole();
}

} // namespace

int RunDoorProgram(int argc, char** argv, DoorRun& run, const std::function<void()>& continueVisit)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::function<void()> step = [&] {
        StartVisit(run, arguments);
        continueVisit();
    };
    bool inCarrierLost = false;
    bool inFatalError = false;
    std::string writeNotice;
    std::string unseenError;
    int status = 0;
    for (;;) {
        std::optional<RunTimeError> failure;
        try {
            step();
            status = 0;
            break;
        } catch (const ProgramEnd& end) {
            status = end.ExitStatus;
            break;
        } catch (const CarrierDropped&) {
            if (inCarrierLost) {
                status = 0;
                break;
            }
            inCarrierLost = true;
            step = [&] { CarrierLost(run); };
        } catch (const std::bad_alloc&) {
            failure = RunTimeError{OutOfMemory, "", "out of memory"};
        } catch (const RunTimeError& error) {
            failure = error;
        }
        if (failure) {
            const RunTimeError& error = *failure;
            if (!run.ErrorHandlerReady) {
                ShowStartFailure(error);
                status = ReportedStopStatus;
                break;
            }
            if (inFatalError) {
                ReportErrorInHandler(run, error);
                status = ReportedStopStatus;
                break;
            }
            inFatalError = true;
            LogFatalError(run, error.Number, error.File);
            // Before the caller's line is open only the local screen shows the fatal error,
            // and a node run may have none: the sysop also gets the platform's one line.
            if (!run.Visit.LocalMode && !PortIsOpen()) {
                unseenError = "TANGLO: fatal error " + std::to_string(error.Number) + " in " +
                              error.File + ": " + error.Reason;
            }
            // A game directory that this program's user cannot write: the caller sees the
            // fatal error, the sysop also why, and what to do.
            if (error.Number == PermissionDenied) {
                writeNotice = FileWriteNotice(error.File, run.Visit.GameDir);
            }
            const int number = error.Number;
            step = [&run, number] { FatalError(run, number); };
        }
    }
    // A carrier lost while the fatal-error line went out still leaves the status of the error.
    if (inFatalError && status == 0) {
        status = 1;
    }
    std::vector<std::string> reports;
    if (!unseenError.empty()) {
        reports.push_back(PrintableText(unseenError));
    }
    if (!writeNotice.empty()) {
        reports.push_back("TANGLO: " + writeNotice);
    }
    AddStopReports(reports);
    FinishProgram();
    return status;
}
