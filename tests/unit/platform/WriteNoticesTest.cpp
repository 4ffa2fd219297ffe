// The sysop's notices for what cannot be written.
#include "platform/WriteNotices.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosFiles.h"
#include "platform/DosNames.h"
#include "platform/Failures.h"
#include "platform/FileHolds.h"
#include "platform/FileWrites.h"
#include "platform/HostFilesFixture.h"
#include "platform/LeftoverTemporaries.h"
#include "platform/Wait.h"

namespace {

class WriteNoticesTest : public HostFilesTest
{};

} // namespace

TEST_F(WriteNoticesTest, WritableDirectoryNeedsNoNotice)
{
    EXPECT_EQ(DirectoryWriteNotice("."), "");
    EXPECT_EQ(FileWriteNotice(Root + "/Game/Door.Sys", "."), "");
    // The superuser may write whatever the permission bits say, so these cases would find no
    // notice when run as root.
    if (geteuid() != 0) {
        fs::permissions(Root + "/Game", fs::perms::owner_read | fs::perms::owner_exec);
        const std::string notice = DirectoryWriteNotice(".");
        // Write access comes back before anything is checked. The notice is already held as text,
        // and the next case then has a writable directory in which the file alone is read-only.
        fs::permissions(Root + "/Game", fs::perms::owner_all);
        EXPECT_NE(notice.find(Root + "/Game is not writable by user "), std::string::npos)
            << notice;
        EXPECT_NE(notice.find("chown -R "), std::string::npos) << notice;
        fs::permissions(Root + "/Game/Door.Sys", fs::perms::owner_read);
        EXPECT_NE(FileWriteNotice(Root + "/Game/Door.Sys", "X:\\Game")
                      .find(Root + "/Game/Door.Sys is not writable by user "),
                  std::string::npos);
        // This path names Door.Sys directly under Root, not the one just made read-only, so the
        // notice for that one must not turn up here.
        EXPECT_EQ(FileWriteNotice(Root + "/Door.Sys", "X:\\Game"), "");
    }
}
