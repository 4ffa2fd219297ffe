/*
 * Checks how a compiled terminfo entry is graded into a colour level, and which paths are searched
 * for a terminal's entry. The entries are built in memory and the expected paths as plain strings,
 * so neither test needs a terminfo database.
 */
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
    // Twelve bytes are just the six two-byte header fields, so the cut entry still counts as one
    // but offers nothing: None. Content without such a header gives Eight instead. 0x1000000
    // colours need the 32-bit format, as 16 bits cannot hold them.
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
    // Each place by the name's first letter and by its code.
    std::vector<std::string> wanted;
    const auto place = [&wanted](const std::string& directory) {
        wanted.push_back(directory + "/x/xterm");
        // 78 is the hexadecimal code of 'x'.
        wanted.push_back(directory + "/78/xterm");
    };
    const auto system = [&place] {
        for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
            place(directory);
        }
    };
    place("/opt/ti");
    place("/home/sysop/.terminfo");
    place("/a");
    system(); // the empty one of TERMINFO_DIRS
    place("/b");
    // The system places close the list even when an empty element has already put them in; repeats
    // stay.
    system();
    EXPECT_EQ(files, wanted);
    EXPECT_EQ(TerminfoFiles("linux", {}).front(), "/etc/terminfo/l/linux");
    // The name becomes part of a path, so an empty one, a slash or a leading dot yields no files.
    for (const std::string name : {"", "../../etc/passwd", "a/b", ".hidden"}) {
        EXPECT_TRUE(TerminfoFiles(name, {"/opt/ti", nullptr, nullptr}).empty()) << name;
    }
}
