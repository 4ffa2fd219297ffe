// Starting another program in place of the running one: execv of the program file found in
// the current directory, with the line handed over and the terminals restored.
#include "platform/ProgramStart.h"

#include <cerrno>
#include <memory>
#include <string>

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/ConsoleScreen.h"
#include "platform/Failures.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"
#include "platform/real/HandOverProof.h"
#include "platform/real/Terminals.h"
#include "platform/real/Watchers.h"

namespace {

std::string ProgramFileName(std::string_view programFile);

// The directory entry that matches the name without regard to case (an exact match first);
// empty when there is none.
std::string ProgramFileName(std::string_view programFile)
{
    const std::string wanted(programFile);
    if (access(wanted.c_str(), F_OK) == 0) {
        return wanted;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir("."), closedir);
    if (!directory) {
        return "";
    }
    while (const dirent* entry = readdir(directory.get())) {
        if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            return entry->d_name;
        }
    }
    return "";
}

} // namespace

[[noreturn]] void StartProgram(std::string_view programFile,
                               const std::vector<std::string>& arguments)
{
    const std::string name = ProgramFileName(programFile);
    if (name.empty()) {
        RaiseRunTimeError(53, programFile, "No such file or directory");
    }
    const std::string path = "./" + name;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // A device line is closed by the exec itself (close-on-exec, HUPCL off); an inherited
    // line stays open for the next program.
    PresentScreen();
    FlushPort();
    // The screen and the keys are the next program's only with the proof that this program
    // started it; without one they are not offered.
    if (LeaveHandOverProof()) {
        setenv(HandedScreenVariable, ScreenText(ConsoleScreen()).c_str(), 1);
        HandLocalKeysOver();
    } else {
        unsetenv(HandedScreenVariable);
        unsetenv(HandedKeysVariable);
    }
    HandWatchOver();
    // From here a hang-up is the next program's to act on: it waits across the exec.
    HoldHangupForNextProgram();
    RestoreAllTerminals(false);
    execv(path.c_str(), argv.data());
    const int failure = errno;
    ReleaseHeldHangup();
    WithdrawHandOverProof();
    ReapplyRawModes();
    TakeWatchBack();
    unsetenv(HandedScreenVariable);
    unsetenv(HandedKeysVariable);
    RaiseFileError(failure, name);
}
