// The platform's own report of a program that stops before its work can begin.
#include "platform/StopReport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/ScreenModel.h"
#include "platform/VisitLog.h"

void ShowStopReport(int node, std::string_view notice, std::string_view detail)
{
    SetTextWindow(1, 25);
    SetLocalColour(LightGrey, Black);
    ClearTextWindow();
    WriteLocal(std::string(notice) + "\r\n");
    // The terminal is given back before the report, so that both stay in view on a console
    // that is standard error too.
    CloseConsole();
    const std::string report = std::string(notice) + std::string(detail);
    std::fprintf(stderr, "%s\n", report.c_str());
    LogEvent(node, "stop: " + report);
}

void AddStopReports(const std::vector<std::string>& notices)
{
    if (notices.empty()) {
        return;
    }
    SetLocalColour(LightGrey, Black);
    for (const std::string& notice : notices) {
        WriteLocal("\r\n" + notice + "\r\n");
    }
    // As above: on a raw terminal without line wrapping, a console that is standard error too
    // would take the lines' characters all in its last column.
    CloseConsole();
    for (const std::string& notice : notices) {
        std::fprintf(stderr, "%s\n", notice.c_str());
    }
}
