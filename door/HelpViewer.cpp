#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "door/HelpViewer.h"

#include "platform/Failures.h"

void LoadHelpText(DoorRun& run, std::string_view fileName)
{}

void PrepareHelpText(HelpText& help)
{}

void ShowHelpViewer(DoorRun& run, std::string_view topic)
{}

void ListHelpFile(DoorRun& run, std::string_view topic, std::string_view fileName)
{}
