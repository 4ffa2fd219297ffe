// The platform's own report of a program that stops before its work can begin.
#include "platform/StopReport.h"

#include <cstdio>
#include <string>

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

void AddStopReport(std::string_view notice)
{
    SetLocalColour(LightGrey, Black);
    WriteLocal("\r\n" + std::string(notice) + "\r\n");
    // As above: on a raw terminal without line wrapping, a console that is standard error too
    // would take the line's characters all in its last column.
    CloseConsole();
    std::fprintf(stderr, "%s\n", std::string(notice).c_str());
}
