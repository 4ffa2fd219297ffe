// What a host terminal's compiled terminfo entry says of its colours, and where the entry of a
// terminal's name is looked for: read directly, as the programs link no curses library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ScreenModel.h"

// The colours of a compiled terminfo entry (the legacy and the 32-bit number format): sixteen
// or more for a `colors` of 16 or more, eight for 8 to 15, otherwise none, or reverse video
// alone where the entry has `rev`. An entry that is no such file counts as eight colours, the
// colours of every ANSI terminal.
TerminalColours ColoursOfTerminfoEntry(std::string_view entry);

// The values that say where terminfo entries are (unset ones null).
struct TerminfoSetting
{
    const char* Terminfo = nullptr;     // TERMINFO
    const char* Home = nullptr;         // HOME
    const char* TerminfoDirs = nullptr; // TERMINFO_DIRS
};

// The files that may hold the entry of the terminal's name, in the order they are tried:
// $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty one the system's places), then the
// system's places, each by the name's first letter and by its hexadecimal code. None for a name
// that could leave those directories.
std::vector<std::string> TerminfoFiles(std::string_view name, const TerminfoSetting& setting);
