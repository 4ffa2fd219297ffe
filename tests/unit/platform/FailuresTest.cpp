#include "platform/Failures.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RunTimeError CaughtFileError(int errnoValue, const std::string& file)
{
    try {
        RaiseFileError(errnoValue, file);
    } catch (const RunTimeError& error) {
        return error;
    }
    // Reached only when nothing was thrown, so a missing throw shows up in the caller's field
    // checks.
    return {};
}

// The errno of opening the path with the flags, or 0 when it opened.
int OpenErrno(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    close(fd);
    return 0;
}

// The errno of writing a byte to the path, or 0 when it was written.
int WriteErrno(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int failed = write(fd, "x", 1) < 0 ? errno : 0;
    close(fd);
    return failed;
}

} // namespace

// The numbers a sysop reads on the fatal-error screen, from failures the host really gives.
TEST(RaiseFileError, CommonCausesGiveTheirRunTimeNumbers)
{
    char made[] = "/tmp/tanglo-failures-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string directory = made;
    const std::string there = directory + "/THERE.DAT";
    const std::string sub = directory + "/SUB";
    ASSERT_EQ(OpenErrno(there, O_CREAT | O_WRONLY), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const struct
    {
        const char* Cause;
        std::string File;
        int Errno;
        int Number;
    } Cases[] = {
        {"file not found", directory + "/MISSING.DAT",
         OpenErrno(directory + "/MISSING.DAT", O_RDONLY), 53},
        {"path not found: no such directory", directory + "/NODIR/MISSING.DAT",
         OpenErrno(directory + "/NODIR/MISSING.DAT", O_RDONLY), 76},
        {"path not found: a file on the way", there + "/MISSING.DAT",
         OpenErrno(there + "/MISSING.DAT", O_RDONLY), 76},
        {"file already there", there, OpenErrno(there, O_CREAT | O_EXCL | O_WRONLY), 58},
        {"a directory of the file's name", sub, OpenErrno(sub, O_WRONLY), 75},
        {"disk full", "/dev/full", WriteErrno("/dev/full"), 61},
        // Causes the tests cannot bring about on their own files (they may run as root, and
        // share one process).
        {"access denied", there, EACCES, 70},
        {"read-only share", there, EROFS, 70},
        {"too many open files", there, EMFILE, 67},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Cause);
        ASSERT_NE(c.Errno, 0);
        EXPECT_EQ(CaughtFileError(c.Errno, c.File).Number, c.Number);
    }
    unlink(there.c_str());
    rmdir(sub.c_str());
    rmdir(made);
}

TEST(RaiseFileError, NamesTheFileAndTheReason)
{
    const RunTimeError error = CaughtFileError(EACCES, "/tmp/X.DAT");
    EXPECT_EQ(error.Number, 70);
    EXPECT_EQ(error.File, "/tmp/X.DAT");
    EXPECT_FALSE(error.Reason.empty());
}
