// The door's help text: loaded from a help file, prepared for display, shown in the
// full-screen viewer (ANSI callers) or as a plain paged listing.
#pragma once

#include <string_view>

struct DoorRun;
struct HelpText;

// Read the help file of the game directory into the help text.
void LoadHelpText(DoorRun& run, std::string_view fileName);
// Prepare the help text for the viewer.
void PrepareHelpText(HelpText& help);
// The full-screen viewer over the prepared help text; topic "Main" or "Sysop".
void ShowHelpViewer(DoorRun& run, std::string_view topic);
// The plain paged listing, read straight from the file.
void ListHelpFile(DoorRun& run, std::string_view topic, std::string_view fileName);
