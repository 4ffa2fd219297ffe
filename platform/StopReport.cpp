// The platform's own report of a program that stops before its work can begin.
#include "platform/StopReport.h"

#include <cstdio>
#include <string>

#include "platform/Console.h"
#include "platform/ScreenModel.h"

void ShowStopReport(std::string_view notice, std::string_view detail)
{
    SetTextWindow(1, 25);
    SetLocalColour(LightGrey, Black);
    ClearTextWindow();
    WriteLocal(std::string(notice) + "\r\n");
    PresentScreen();
    const std::string report = std::string(notice) + std::string(detail);
    std::fprintf(stderr, "%s\n", report.c_str());
}

void AddStopReport(std::string_view notice)
{
    SetLocalColour(LightGrey, Black);
    WriteLocal("\r\n" + std::string(notice) + "\r\n");
    PresentScreen();
    std::fprintf(stderr, "%s\n", std::string(notice).c_str());
}
