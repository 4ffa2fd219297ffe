// The entry of TANGLO, the launcher.
#include <cstdio>
#include <string>

#include "launcher/Launcher.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/RunTimeText.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"

int main(int argc, char** argv)
{
    HoldSignalsAtStart();
    InstallHangupSignals();
    // The command tail is the arguments joined by single blanks.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            tail += ' ';
        }
        tail += argv[i];
    }
    try {
        return RunLauncher(tail);
    } catch (const ProgramEnd& end) {
        return end.ExitStatus;
    } catch (const RunTimeError& error) {
        // The terminal is given back before the report, so that the report stays readable.
        // The report may quote a drop file's field: characters only.
        CloseConsole();
        std::fprintf(stderr, "TANGLO: %s: %s (error %d)\n", PrintableText(error.File).c_str(),
                     PrintableText(error.Reason).c_str(), error.Number);
        LogEvent(LaunchNode(tail), "stop: " + error.File + ": " + error.Reason + " (error " +
                                       std::to_string(error.Number) + ")");
        return 2;
    }
}
