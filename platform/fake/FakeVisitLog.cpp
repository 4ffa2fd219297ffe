// The stand-in visit log: the lines kept in memory for the test to read.
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/VisitLog.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeState.h"

namespace fake {

namespace {

std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

void ResetVisitLog()
{
    Lines().clear();
}

std::vector<std::string> TakeLoggedLines()
{
    std::vector<std::string> lines;
    lines.swap(Lines());
    return lines;
}

} // namespace fake

void LogEvent(int node, std::string_view text)
{
    fake::Lines().push_back(VisitLogLine({TodayDate(), TimeOfDay(), 0, 1}, node, "TEST", text));
}
