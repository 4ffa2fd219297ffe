// File names built from outside text: only a plain name of the directory names a file.
#include "platform/PlainNames.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/Failures.h"

namespace {

using namespace std::string_literals;

TEST(PlainNames, OnlyANameOfItsOwnDirectoryIsPlain)
{
    const struct
    {
        // A std::string and not a C string, for the last case: cut at its NUL, that name would
        // read TANGLO.TGR and pass as plain.
        std::string Name;
        bool Plain;
    } Cases[] = {
        {"TANGLO.TGR", true},
        {"TANGLO.T7E", true},
        {"TANGLO.T..", true}, // dots inside a name climb nowhere
        {"TANGLO.T", true},
        {"...", true},
        {"TANGLO.TX\\..\\..\\SECRET.TXT", false},
        {"TANGLO.TX/../../SECRET.TXT", false},
        {"TANGLO.T\\..\\..\\SECRET.TXT", false},
        {"\\..\\..\\SECRET.TXT", false},
        {"/etc/passwd", false},
        {"C:SECRET", false},
        {"TANGLO.TC:SECRET", false},
        {"C:\\SECRET.TXT", false},
        {"SUB\\TANGLO.TGR", false},
        {"..", false},
        {".", false},
        {"", false},
        {"TANGLO.TGR\0../../SECRET.TXT"s, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsPlainFileName(c.Name), c.Plain);
        if (c.Plain) {
            // The directory ends in its own backslash, and the name is put behind it unchanged.
            EXPECT_EQ(FileInDirectory("C:\\GAME\\", c.Name), "C:\\GAME\\" + c.Name);
            continue;
        }
        // A name that is not plain must raise the error instead of giving a path that leads
        // elsewhere.
        try {
            FileInDirectory("C:\\GAME\\", c.Name);
            // Notes the failure without leaving the test, so the remaining names are still tried.
            ADD_FAILURE() << "a path was given";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, 53);
        }
    }
}

} // namespace
