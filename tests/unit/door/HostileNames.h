// Names that would drive another caller's screen if they reached it byte for byte: a clear and
// home, a window title, a device control string, the 8-bit CSI, back spaces over text, a
// carriage return before a fake line, a form feed, bells, a delete, a zero byte and a name far
// wider than a screen. Each is given in upper case, as the door keeps a caller's name, and as it is
// shown: every control byte a "?"; byte 155 (the 8-bit CSI) is the code page's cent sign, a
// character.
#pragma once

#include <string>
#include <string_view>

struct HostileName
{
    const char* Kind;
    std::string Stored;
    std::string Shown;
};

inline const HostileName HostileNames[] = {
    {"CSI", "\x1b[2J\x1b[HEVE", "?[2J?[HEVE"},
    {"OSC",
     "\x1b]0;OWNED\x07"
     "EVE",
     "?]0;OWNED?EVE"},
    {"DCS", "\x1bP1$QM\x1b\\EVE", "?P1$QM?\\EVE"},
    {"8-bit CSI",
     "\x9b"
     "2JEVE",
     "\x9b"
     "2JEVE"},
    {"BS", "EVE\b\b\bSYSOP", "EVE???SYSOP"},
    {"CR", "EVE\rSYSOP SAYS", "EVE?SYSOP SAYS"},
    {"FF", "\fEVE", "?EVE"},
    {"BEL", "EVE\a\a", "EVE??"},
    {"DEL", "EVE\x7f", "EVE?"},
    {"NUL", std::string("E\0VE", 4), "E?VE"},
    {"300 characters", std::string(300, 'E'), std::string(300, 'E')},
};

// The control bytes of what was sent other than the line ends and the form feed of a cleared
// plain screen: none, when no outside text reached the line as a control.
inline std::string StrayControlBytes(std::string_view sent)
{
    std::string stray;
    for (const char c : sent) {
        const auto code = static_cast<unsigned char>(c);
        if ((code < 32 || code == 127) && c != '\r' && c != '\n' && c != '\f') {
            stray += c;
        }
    }
    return stray;
}
