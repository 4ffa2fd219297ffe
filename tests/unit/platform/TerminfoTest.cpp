#include "platform/Terminfo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TerminfoEntry.h"

TEST(ColoursOfTerminfoEntry, ColoursAndReverseVideoOfBothFormats)
{
    struct Case
    {
        std::string What;
        std::string Entry;
        TerminalColours Colours;
    };
    const Case cases[] = {
        {"16 colours", TerminfoEntry(16, true), TerminalColours::Sixteen},
        {"256 colours", TerminfoEntry(256, true), TerminalColours::Sixteen},
        {"direct colour, 32-bit numbers", TerminfoEntry(0x1000000, true, true),
         TerminalColours::Sixteen},
        {"8 colours", TerminfoEntry(8, true), TerminalColours::Eight},
        {"8 colours, 32-bit numbers", TerminfoEntry(8, false, true), TerminalColours::Eight},
        {"mono with reverse video", TerminfoEntry(-1, true), TerminalColours::Reverse},
        {"mono without it", TerminfoEntry(-1, false), TerminalColours::None},
        {"2 colours", TerminfoEntry(2, false), TerminalColours::None},
        {"cut after the header", TerminfoEntry(16, true).substr(0, 12), TerminalColours::None},
        {"no entry at all", "#!/bin/sh\n", TerminalColours::Eight},
        {"empty", "", TerminalColours::Eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ColoursOfTerminfoEntry(c.Entry), c.Colours);
    }
}

TEST(TerminfoFiles, TheTerminfoPlacesInTheirOrder)
{
    const std::vector<std::string> files =
        TerminfoFiles("xterm", {"/opt/ti", "/home/sysop", "/a::/b"});
    const std::vector<std::string> wanted = {
        "/opt/ti/x/xterm",
        "/opt/ti/78/xterm",
        "/home/sysop/.terminfo/x/xterm",
        "/home/sysop/.terminfo/78/xterm",
        "/a/x/xterm",
        "/a/78/xterm",
        "/etc/terminfo/x/xterm",
        "/etc/terminfo/78/xterm",
        "/lib/terminfo/x/xterm",
        "/lib/terminfo/78/xterm",
        "/usr/share/terminfo/x/xterm",
        "/usr/share/terminfo/78/xterm",
        "/b/x/xterm",
        "/b/78/xterm",
        "/etc/terminfo/x/xterm",
        "/etc/terminfo/78/xterm",
        "/lib/terminfo/x/xterm",
        "/lib/terminfo/78/xterm",
        "/usr/share/terminfo/x/xterm",
        "/usr/share/terminfo/78/xterm",
    };
    EXPECT_EQ(files, wanted);
    EXPECT_EQ(TerminfoFiles("linux", {}).front(), "/etc/terminfo/l/linux");
    for (const std::string name : {"", "../../etc/passwd", "a/b", ".hidden"}) {
        EXPECT_TRUE(TerminfoFiles(name, {"/opt/ti", nullptr, nullptr}).empty()) << name;
    }
}
