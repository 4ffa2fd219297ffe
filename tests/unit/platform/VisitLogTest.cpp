#include "platform/VisitLog.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VisitLogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/visitlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
        Log = Directory + "/TANGLO.LOG";
        setenv("TANGLO_LOG", Log.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("TANGLO_LOG");
        fs::remove_all(Directory);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string Directory;
    std::string Log;
};

} // namespace

TEST(VisitLogLine, DateTimeZoneProcessNodeProgramAndCleanedText)
{
    EXPECT_EQ(VisitLogLine({"01-03-2027", 50709.6, 3600, 4242}, 3, "TANGLO-M.OVL",
                           "start ANN\x1b[2J\r\x9b"),
              "2027-01-03 14:05:09 +0100 pid 4242 node 3 TANGLO-M.OVL start ANN?[2J?\xc2\xa2\n");
    EXPECT_EQ(VisitLogLine({"12-31-2026", 0, -(9 * 3600 + 30 * 60), 7}, 0, "TANGLO", "stop"),
              "2026-12-31 00:00:00 -0930 pid 7 node - TANGLO stop\n");
}

TEST(OldLogPath, TheLogsOldName)
{
    EXPECT_EQ(OldLogPath("TANGLO.LOG"), "TANGLO.OLD");
    EXPECT_EQ(OldLogPath("/var/log/nodes.log"), "/var/log/nodes.OLD");
    EXPECT_EQ(OldLogPath("/var/log/tanglo"), "/var/log/tanglo.OLD");
}

TEST_F(VisitLogTest, AppendsOneLinePerEventAndNoneWhenOff)
{
    LogEvent(1, "start JOHN");
    LogEvent(1, "end JOHN: quit");
    const std::string text = Read(Log);
    EXPECT_NE(text.find(" node 1 "), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    setenv("TANGLO_LOG", "none", 1);
    LogEvent(1, "not logged");
    EXPECT_EQ(Read(Log), text);
}

TEST_F(VisitLogTest, ALogThatCannotBeWrittenIsLeftAlone)
{
    for (const std::string& path :
         {std::string("/dev/full"), Directory, Directory + "/none/TANGLO.LOG"}) {
        setenv("TANGLO_LOG", path.c_str(), 1);
        errno = 0;
        LogEvent(1, "lost");
        EXPECT_EQ(errno, 0) << path;
    }
}

TEST_F(VisitLogTest, ALinkPlantedAtTheGameDirectorysLogLeadsNoLineOut)
{
    const std::string outside = Directory + "/outside.txt";
    std::ofstream(outside) << "kept\n";
    const std::string game = Directory + "/game";
    fs::create_directory(game);
    fs::create_symlink(outside, game + "/TANGLO.LOG");
    unsetenv("TANGLO_LOG");
    const fs::path before = fs::current_path();
    fs::current_path(game);
    LogEvent(1, "start EVE");
    fs::current_path(before);
    EXPECT_EQ(Read(outside), "kept\n");
}

// In a game directory of its own, as the programs run there.
class GameDirectoryLogTest : public VisitLogTest
{
  protected:
    void SetUp() override
    {
        VisitLogTest::SetUp();
        unsetenv("TANGLO_LOG");
        Before = fs::current_path();
        fs::current_path(Directory);
    }

    void TearDown() override
    {
        fs::current_path(Before);
        VisitLogTest::TearDown();
    }

    fs::path Before;
};

TEST_F(GameDirectoryLogTest, ALogHardLinkedToAFileElsewhereIsNotWritten)
{
    const std::string outside = Directory + "/outside.txt";
    std::ofstream(outside) << "kept\n";
    fs::create_hard_link(outside, Log);
    LogEvent(1, "start EVE");
    EXPECT_EQ(Read(outside), "kept\n");
}

// A disk that fills up in the middle of a line: what was written of it is taken back, so that
// the next line begins a line of its own.
TEST_F(VisitLogTest, ALineThatDoesNotFitIsTakenBackWhole)
{
    std::ofstream(Log) << "2027-01-03 14:05:09 +0000 pid 1 node 1 TANGLO-M.OVL start ANN\n";
    const auto before = static_cast<rlim_t>(fs::file_size(Log));
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit full{before + 30, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
        LogEvent(1, "end ANN: a reason far longer than the thirty bytes left on the disk");
        setrlimit(RLIMIT_FSIZE, &limit);
        LogEvent(2, "start BOB");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    const std::string text = Read(Log);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    const std::string second = text.substr(before);
    EXPECT_EQ(second.find(" node "), second.rfind(" node ")) << text;
    EXPECT_EQ(second.find(" node 2 "), second.rfind(" node ")) << text;
}

// The old name taken by a directory: the log cannot be renamed, and is cut back instead of
// growing with every line; its first line says so.
TEST_F(VisitLogTest, ALogThatCannotBeRenamedStillStaysUnderItsSize)
{
    std::ofstream(Log) << std::string(LargestLogBytes - 1, 'x') << "\n";
    fs::create_directory(Directory + "/TANGLO.OLD");
    fs::create_directory(Directory + "/TANGLO.OLD/kept");
    for (int i = 0; i < 3; ++i) {
        LogEvent(1, "event " + std::to_string(i));
    }
    const std::string text = Read(Log);
    EXPECT_LT(text.size(), 4096u);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_NE(text.find(" node - "), std::string::npos);
    EXPECT_NE(text.find("log cut back"), std::string::npos) << text;
    EXPECT_NE(text.find("TANGLO.OLD"), std::string::npos) << text;
    EXPECT_NE(text.find(" node 1 "), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Directory + "/TANGLO.OLD/kept"));
}

// Another program that keeps the log locked (stopped in its write, or a share's lock that is
// not given back) costs a bounded wait and the line, never the visit.
TEST_F(VisitLogTest, ALogKeptLockedCostsTheLineNotTheVisit)
{
    LogEvent(1, "first");
    const int fd = open(Log.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock whole
    {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0);
    LogEvent(1, "dropped");
    close(fd);
    LogEvent(1, "last");
    const std::string text = Read(Log);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// Four programs write at once past the size a few times over: every line stays whole, and what
// was renamed is only ever a full log (never the new one of another program).
TEST_F(VisitLogTest, NodesWritingAtOnceRollTheLogOverWithoutLosingALine)
{
    const int writers = 4;
    const int linesEach = 12000;
    for (int w = 0; w < writers; ++w) {
        if (fork() == 0) {
            for (int i = 0; i < linesEach; ++i) {
                LogEvent(w + 1, "event " + std::to_string(i) + " of a node busy at the same time");
            }
            _exit(0);
        }
    }
    for (int w = 0; w < writers; ++w) {
        int status = 0;
        wait(&status);
        ASSERT_EQ(status, 0);
    }
    // A whole line: its date and time, its node, its program and the whole text.
    const auto whole = [](const std::string& line) {
        const std::string tail = " of a node busy at the same time";
        return line.size() > 40 && line[4] == '-' && line[13] == ':' &&
               line.compare(19, 2, " +") * line.compare(19, 2, " -") == 0 &&
               line.compare(25, 5, " pid ") == 0 && line.find(" node ") != std::string::npos &&
               line.find(" event ") != std::string::npos &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
               line.find(tail) == line.size() - tail.size();
    };
    int total = 0;
    for (const std::string& path : {Log, Directory + "/TANGLO.OLD"}) {
        std::istringstream lines(Read(path));
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            ASSERT_TRUE(whole(line)) << path << ": " << line;
        }
        EXPECT_GT(count, 0) << path;
        total += count;
    }
    // Two or three roll-overs: the lines before the last but one are gone with the oldest log.
    EXPECT_GT(total, static_cast<int>(LargestLogBytes / 100));
    EXPECT_GE(fs::file_size(Directory + "/TANGLO.OLD"),
              static_cast<std::uintmax_t>(LargestLogBytes));
    EXPECT_LT(fs::file_size(Log), static_cast<std::uintmax_t>(LargestLogBytes) + 4096);
}
