#include "platform/ProgramStart.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Failures.h"
#include "platform/SerialPortKit.h"

namespace fs = std::filesystem;

namespace {

class ProgramStartTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tanglo-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
        Previous = fs::current_path();
        fs::current_path(Directory);
    }

    void TearDown() override
    {
        fs::current_path(Previous);
        fs::remove_all(Directory);
    }

    // A program that ends with status 7 when its arguments and inherited descriptor are right.
    void PutProgram(const std::string& name) const
    {
        std::ofstream(Directory + "/" + name)
            << "#!/bin/sh\n"
               "[ \"$1\" = \"*JOHN DOE\" ] && [ \"$#\" = 2 ] && [ -e /proc/self/fd/$2 ] && exit 7\n"
               "exit 8\n";
        fs::permissions(Directory + "/" + name, fs::perms::owner_all);
    }

    std::string Directory;
    fs::path Previous;
};

} // namespace

TEST_F(ProgramStartTest, RunsTheProgramInPlaceWithTheLineStillOpen)
{
    PutProgram("TANGLO-M.OVL");
    EXPECT_EXIT(
        {
            int pair[2];
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
            setenv("TANGLO_COM1", ("fd:" + std::to_string(pair[1])).c_str(), 1);
            int status = 0;
            OpenPort(1, status, 8, 0, 1, 38400, 3, 0);
            StartProgram("tanglo-m.ovl", {"*JOHN DOE", std::to_string(pair[1])});
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(ProgramStartTest, AMissingProgramIsRunTimeError53)
{
    try {
        StartProgram("TANGLOSU.OVL", {});
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
        return;
    }
    FAIL() << "no error";
}
