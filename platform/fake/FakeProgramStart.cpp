// The stand-in program start: it throws what would have been started; and the marks of the
// programs that run, as the test sets them.
#include <set>
#include <string>

#include "platform/ProgramStart.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace {

struct FakeMarksState
{
    std::string Own;
    std::set<std::string, std::less<>> Running;
};

FakeMarksState Marks;

} // namespace

namespace fake {

void ResetProgramMarks()
{
    Marks = FakeMarksState{};
}

void SetProgramMark(std::string_view mark)
{
    Marks.Own = std::string(mark);
}

void SetMarkedProgramRunning(std::string_view mark, bool running)
{
    if (running) {
        Marks.Running.emplace(mark);
    } else {
        Marks.Running.erase(std::string(mark));
    }
}

} // namespace fake

std::string RunningProgramMark()
{
    return Marks.Own;
}

bool MarkedProgramRuns(std::string_view mark)
{
    return !mark.empty() && (mark == Marks.Own || Marks.Running.count(mark) != 0);
}

[[noreturn]] void StartProgram(std::string_view programFile,
                               const std::vector<std::string>& arguments)
{
    throw fake::ProgramStarted{std::string(programFile), arguments};
}
