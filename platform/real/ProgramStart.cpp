// Starting another program in place of the running one: execv of the program file found in
// the current directory, with the line handed over and the terminals restored.
#include "platform/ProgramStart.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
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
std::string MachineName();
std::string ProcessStart(const std::string& process);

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

// The machine's name, as its programs all read it.
std::string MachineName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
    return name;
}

// When the process began, in clock ticks since the machine's start (the kernel's field 22 of
// /proc/PID/stat, counted after the name in parentheses, which may hold blanks); empty when
// there is no such process.
std::string ProcessStart(const std::string& process)
{
    // Read with plain system calls: a C++ file stream would bring the stream and locale library
    // into every static program, doubling its size and its start.
    const int fd = open(("/proc/" + process + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    char bytes[1024];
    ssize_t count = -1;
    do {
        count = read(fd, bytes, sizeof bytes - 1);
    } while (count < 0 && errno == EINTR);
    close(fd);
    if (count <= 0) {
        return "";
    }
    const std::string_view line(bytes, static_cast<std::size_t>(count));
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return "";
    }
    // The fields after the name begin with the third (the state); the start is the 22nd.
    std::size_t at = nameEnd + 1;
    for (int number = 3; number <= 22; ++number) {
        at = line.find_first_not_of(" \n", at);
        if (at == std::string_view::npos) {
            return "";
        }
        const std::size_t end = std::min(line.find_first_of(" \n", at), line.size());
        if (number == 22) {
            return std::string(line.substr(at, end - at));
        }
        at = end;
    }
    return "";
}

} // namespace

std::string RunningProgramMark()
{
    const std::string machine = MachineName();
    const std::string process = std::to_string(getpid());
    const std::string start = ProcessStart(process);
    if (machine.empty() || start.empty()) {
        return "";
    }
    return machine + " " + process + " " + start;
}

bool MarkedProgramRuns(std::string_view mark)
{
    // The machine's name may hold blanks: the last two words are the process and its start.
    const std::size_t startAt = mark.rfind(' ');
    if (startAt == std::string_view::npos || startAt == 0) {
        return false;
    }
    const std::size_t processAt = mark.rfind(' ', startAt - 1);
    if (processAt == std::string_view::npos) {
        return false;
    }
    const std::string process(mark.substr(processAt + 1, startAt - processAt - 1));
    if (process.empty() || process.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const std::string start = ProcessStart(process);
    return mark.substr(0, processAt) == MachineName() && !start.empty() &&
           mark.substr(startAt + 1) == start;
}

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
