// The shell-script twin of the sample batch file: quoting for the shell and its commands.
#include "installer/SampleBatch.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SampleBatchTest, ShellQuoting)
{
    const struct
    {
        const char* text;
        const char* quoted;
    } Cases[] = {
        {"/srv/bbs/tanglo", "'/srv/bbs/tanglo'"},
        {"/srv/bob's bbs", "'/srv/bob'\\''s bbs'"},
        {"/a $(rm -rf x) `b` \"c\"", "'/a $(rm -rf x) `b` \"c\"'"},
        {"", "''"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShellQuoted(c.text), c.quoted);
    }
}

TEST(SampleBatchTest, ScriptChangesToTheGameDirectoryAndExecsTheLauncher)
{
    const std::string script = SampleScriptText(3, "/srv/bob's bbs/tanglo", "^TANGLO.C03");
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(script.find("TANGLO_COM1=stdio"), std::string::npos);
    EXPECT_NE(script.find("fd:N"), std::string::npos);
    EXPECT_NE(script.find("telnet:N"), std::string::npos);
    EXPECT_TRUE(script.ends_with("\ncd '/srv/bob'\\''s bbs/tanglo' || exit 1\n"
                                 "exec ./TANGLO '^TANGLO.C03'\n"))
        << script;
    // Every line but the commands is a comment.
    std::size_t start = 0;
    while (start < script.size()) {
        const std::size_t end = script.find('\n', start);
        const std::string line = script.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("#") || line.starts_with("cd ") || line.starts_with("exec "))
            << line;
        start = end + 1;
    }
}

TEST(SampleBatchTest, FileNames)
{
    EXPECT_EQ(SampleFileName(1, ".BAT"), "SAMPLE1.BAT");
    EXPECT_EQ(SampleFileName(12, ".SH"), "SAMPLE12.SH");
    EXPECT_EQ(LaunchArgument(1, 3), "_TANGLO.C03");
    EXPECT_EQ(LaunchArgument(16, 10), "^TANGLO.C10");
}

} // namespace
