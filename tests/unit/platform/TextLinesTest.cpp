/*
 * Checks splitting a file's bytes into lines and joining them again, which ends even an
 * unterminated last line with CR LF.
 */
#include "platform/TextLines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineEnds)
{
    // Only LF ends a line, taking at most one CR before it: "a\r\r\nb" gives "a\r" and "b".
    const struct
    {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    } Cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF alone", "one\ntwo\n", {"one", "two"}},
        {"last line without end", "one\r\ntwo", {"one", "two"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"only one CR dropped", "a\r\r\nb", {"a\r", "b"}},
        {"CR alone is no line end", "a\rb\n", {"a\rb"}},
        {"empty file", "", {}},
        {"code page bytes kept", "\xc9\xcd\xbb\r\n", {"\xc9\xcd\xbb"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SplitTextLines(c.Bytes), c.Expected);
    }
}

TEST(JoinTextLines, EndsEveryLineWithCrLf)
{
    // An empty line still gets its CR LF, while no lines at all give no bytes.
    EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinTextLines({}), "");
}
