/*
 * Turns errno values into run-time errors and checks the result: first the bare number, then the
 * error that RaiseFileError throws with its number, file and reason.
 */
#include "platform/Failures.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

TEST(RunTimeErrorNumber, MapsErrnoToTheRunTimeNumbers)
{
    const struct
    {
        int Errno;
        int Number;
    } Cases[] = {
        {ENOENT, 53}, {EACCES, 70},       {EPERM, 70},   {EROFS, 70},  {ENOSPC, 61},
        {EDQUOT, 61}, {EMFILE, 67},       {ENFILE, 67},  {EIO, 57},    {EEXIST, 58},
        {EINVAL, 64}, {ENAMETOOLONG, 64}, {ENOTDIR, 76}, {EISDIR, 75}, {EBUSY, 75},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Errno);
        EXPECT_EQ(RunTimeErrorNumber(c.Errno), c.Number);
    }
}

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

} // namespace

TEST(RaiseFileError, NamesTheFileAndTheReason)
{
    const RunTimeError error = CaughtFileError(EACCES, "/tmp/X.DAT");
    EXPECT_EQ(error.Number, 70);
    EXPECT_EQ(error.File, "/tmp/X.DAT");
    EXPECT_FALSE(error.Reason.empty());
}

TEST(RaiseFileError, MissingDirectoryIsPathNotFound)
{
    char directory[] = "/tmp/tanglo-failures-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string base = directory;
    // The same ENOENT gives two numbers: the first path's directory exists, so the file is missing
    // (53); NODIR does not exist, so the path is wrong (76).
    EXPECT_EQ(CaughtFileError(ENOENT, base + "/MISSING.DAT").Number, 53);
    EXPECT_EQ(CaughtFileError(ENOENT, base + "/NODIR/MISSING.DAT").Number, 76);
    rmdir(directory);
}
