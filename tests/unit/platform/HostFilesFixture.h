// The host files of the file service's tests: a temporary directory mapped as drive X: with a
// game directory in it, and the helpers the tests of each subject share.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failures.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

class HostFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tanglo-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        setenv("TANGLO_DRIVE_X", Root.c_str(), 1);
        fs::create_directory(Root + "/Game");
        Put("Game/Door.Sys", "COM1:\r\n");
        Previous = fs::current_path();
        fs::current_path(Root + "/Game");
    }

    void TearDown() override
    {
        fs::current_path(Previous);
        unsetenv("TANGLO_DRIVE_X");
        fs::remove_all(Root);
    }

    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Root + "/" + name, std::ios::binary) << bytes;
    }

    std::string Get(const std::string& name) const
    {
        std::ifstream in(Root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Names in the game directory that are not the files a test made.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Root + "/Game")) {
            const std::string name = entry.path().filename();
            if (name.find("tanglo") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    int ErrorNumberOf(void (*operation)(const std::string&), const std::string& path) const
    {
        try {
            operation(path);
        } catch (const RunTimeError& error) {
            return error.Number;
        }
        return 0;
    }

    // Sets the file's last write an hour back, as that of a program killed a while ago.
    void MakeOld(const std::string& name) const
    {
        struct timespec times[2] = {};
        times[0].tv_sec = times[1].tv_sec = time(nullptr) - 3600;
        ASSERT_EQ(utimensat(AT_FDCWD, (Root + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    std::string Root;
    fs::path Previous;
};

// A descriptor of the file with the lock that a program writing it holds.
struct LockedForWriting
{
    int Fd = -1;
    explicit LockedForWriting(const std::string& path) : Fd(open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock whole
        {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        EXPECT_EQ(fcntl(Fd, F_OFD_SETLK, &whole), 0);
    }
    LockedForWriting(const LockedForWriting&) = delete;
    LockedForWriting& operator=(const LockedForWriting&) = delete;
    ~LockedForWriting()
    {
        close(Fd);
    }
};

} // namespace
