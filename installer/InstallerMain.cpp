// The entry of TANGLOSU, the installer.
#include <cstdio>
#include <string>

#include "installer/InstallerDialogue.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/StopReport.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"
#include "platform/WriteNotices.h"

int main()
{
    HoldSignalsAtStart();
    try {
        OpenConsole();
        InstallHangupSignals();
        if (LocalKeyboardDescriptor() < 0) {
            // Every answer comes from the sysop's keyboard; without one the first prompt would
            // wait for ever.
            CloseConsole();
            std::fprintf(stderr, "TANGLOSU: the installer needs the sysop's terminal "
                                 "(TANGLO_CONSOLE): there is no local keyboard\n");
            return 2;
        }
        // Every answer ends in a file of the game directory: one that this user cannot write
        // stops the installer before the first question.
        const std::string writeNotice = DirectoryWriteNotice(".");
        if (!writeNotice.empty()) {
            ShowStopReport(0, "TANGLOSU: " + writeNotice, "");
            CloseConsole();
            return 2;
        }
        return RunInstaller();
    } catch (const ProgramEnd& end) {
        CloseConsole();
        return end.ExitStatus;
    } catch (const RunTimeError& error) {
        CloseConsole();
        std::fprintf(stderr, "TANGLOSU: %s: %s (error %d)\n", error.File.c_str(),
                     error.Reason.c_str(), error.Number);
        LogEvent(0, "stop: " + error.File + ": " + error.Reason + " (error " +
                        std::to_string(error.Number) + ")");
        return 2;
    }
}
