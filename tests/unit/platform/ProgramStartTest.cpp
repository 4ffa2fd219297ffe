#include "platform/ProgramStart.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/ConsoleScreen.h"
#include "platform/Failures.h"
#include "platform/SerialPortKit.h"
#include "platform/Wait.h"
#include "platform/real/HandOverProof.h"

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
        // The test has to leave the temporary directory before it is deleted.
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
    // The file name is in capitals while the start below asks for small letters, so the lookup
    // must ignore case. The socket pair is made close-on-exec, so the script finds its descriptor
    // only if that flag was taken off before the start.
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
        // The directory is empty, so the start must fail by throwing, with this process still
        // running.
        StartProgram("TANGLOSU.OVL", {});
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
        return;
    }
    FAIL() << "no error";
}

// Run by the next test in the program it starts: the local screen is still there.
TEST(ScreenHandOver, DISABLED_ShowsTheScreenOfTheProgramBefore)
{
    EXPECT_EQ(ScreenRowText(LocalScreen(), 2).substr(0, 6), "HANDED");
    EXPECT_EQ(LocalCursorRow(), 2);
    // Six letters written from column 1 leave the cursor in column 7.
    EXPECT_EQ(LocalCursorColumn(), 7);
    // Cells count from 0, so this is row 2, column 1.
    EXPECT_EQ(LocalScreen().Cells[1][0].Fore, 14);
    EXPECT_EQ(std::getenv("TANGLO_SCREEN"), nullptr);
}

TEST_F(ProgramStartTest, TheStartedProgramFindsTheLocalScreen)
{
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), Directory + "/NEXT.OVL");
    EXPECT_EXIT(
        {
            setenv("TANGLO_CONSOLE", "none", 1);
            OpenConsole();
            SetLocalColour(14, 1);
            MoveLocalCursor(2, 1);
            WriteLocal("HANDED");
            StartProgram("next.ovl",
                         {"--gtest_filter=ScreenHandOver.*", "--gtest_also_run_disabled_tests"});
        },
        ::testing::ExitedWithCode(0), "");
}

// Run by the next test in the program it starts: the local keys typed before the start are
// there, those that the program before had read already among them.
TEST(KeysHandOver, DISABLED_FindsTheKeysTypedBefore)
{
    OpenConsole();
    EXPECT_EQ(ReadLocalKey(), "Q");
    EXPECT_EQ(ReadLocalKey(), "\r");
    EXPECT_EQ(ReadLocalKey(), "\x1b");
    EXPECT_EQ(TakeSysopKey(), SysopKey::AddMinute);
    EXPECT_EQ(ReadLocalKey(), "");
    EXPECT_EQ(std::getenv("TANGLO_KEYS"), nullptr);
}

TEST_F(ProgramStartTest, LocalKeysTypedBeforeTheStartReachTheNextProgram)
{
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), Directory + "/NEXT.OVL");
    int terminal = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&terminal, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ttyname(slave);
    close(slave);
    EXPECT_EXIT(
        {
            setenv("TANGLO_CONSOLE", device.c_str(), 1);
            OpenConsole();
            const std::string typed = "SQ\r\x1b[18~";
            if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
                std::exit(3);
            }
            if (WaitForInput(2, false) != WaitResult::Ready || ReadLocalKey() != "S") {
                std::exit(4);
            }
            // Typed as the program starts the next: read by nobody yet.
            if (write(terminal, "\x1b", 1) != 1) {
                std::exit(5);
            }
            StartProgram("next.ovl",
                         {"--gtest_filter=KeysHandOver.*", "--gtest_also_run_disabled_tests"});
        },
        ::testing::ExitedWithCode(0), "");
    close(terminal);
}

// Run by the next test in the program it starts: the hang-up that came before the start is
// there, once this program takes the signals over.
TEST(HangupHandOver, DISABLED_ArrivesInTheNextProgram)
{
    // This must come before InstallHangupSignals: the signal stays pending while held, so nothing
    // is noted until the handlers are in place.
    HoldSignalsAtStart();
    EXPECT_FALSE(HangupSignalled());
    InstallHangupSignals();
    EXPECT_TRUE(HangupSignalled());
}

TEST_F(ProgramStartTest, AHangUpNotedBeforeTheStartWaitsForTheNextProgram)
{
    // The handlers go in before the SIGTERM is sent, since its default action would end the child
    // before it could start anything.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), Directory + "/NEXT.OVL");
    EXPECT_EXIT(
        {
            setenv("TANGLO_CONSOLE", "none", 1);
            InstallHangupSignals();
            kill(getpid(), SIGTERM);
            StartProgram("next.ovl",
                         {"--gtest_filter=HangupHandOver.*", "--gtest_also_run_disabled_tests"});
        },
        ::testing::ExitedWithCode(0), "");
}

// Run by the next test in the program started without StartProgram: keys and a screen that the
// environment holds count for nothing, and are gone.
TEST(ForgedHandOver, DISABLED_FindsNoKeysAndABlankScreen)
{
    OpenConsole();
    EXPECT_EQ(ReadLocalKey(), "");
    EXPECT_EQ(TakeSysopKey(), SysopKey::None);
    EXPECT_EQ(ScreenRowText(LocalScreen(), 2).substr(0, 6), "      ");
    EXPECT_EQ(std::getenv("TANGLO_KEYS"), nullptr);
    EXPECT_EQ(std::getenv("TANGLO_SCREEN"), nullptr);
    EXPECT_EQ(std::getenv(HandOverProofVariable), nullptr);
}

namespace {

// What the starter of a program offers as the proof that a program of the visit started it.
enum class Proof
{
    None,         // the variables alone
    Replayed,     // the token of a start that has already taken its proof
    OtherWritable // a proof file that others than the door's user may write
};

// Starts NEXT.OVL as a BBS or a script would, with the keys F7 twenty times, F10 and Q and a
// screen that shows FORGED in the environment.
[[noreturn]] void StartWithKeysInTheEnvironment(Proof given)
{
    setenv("TANGLO_CONSOLE", "none", 1);
    OpenConsole();
    MoveLocalCursor(2, 1);
    WriteLocal("FORGED");
    std::string keys;
    for (int i = 0; i < 20; ++i) {
        keys += "0041,";
    }
    keys += "0044,51";
    setenv("TANGLO_KEYS", keys.c_str(), 1);
    setenv("TANGLO_SCREEN", ScreenText(LocalScreen()).c_str(), 1);
    if (given != Proof::None && !LeaveHandOverProof()) {
        std::exit(3);
    }
    if (given == Proof::Replayed) {
        const std::string token = std::getenv(HandOverProofVariable);
        if (!TakeHandOverProof()) {
            std::exit(4);
        }
        setenv(HandOverProofVariable, token.c_str(), 1);
    }
    if (given == Proof::OtherWritable && chmod(HandOverProofFileName().c_str(), 0666) != 0) {
        std::exit(5);
    }
    char* argv[] = {const_cast<char*>("./NEXT.OVL"),
                    const_cast<char*>("--gtest_filter=ForgedHandOver.*"),
                    const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    execv(argv[0], argv);
    std::exit(6);
}

} // namespace

// Whoever starts a program may set the variables that carry the local keys and the screen from
// one program of a visit to the next; only a program that StartProgram started takes them.
TEST_F(ProgramStartTest, KeysAndAScreenFromTheEnvironmentReachNoProgram)
{
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), Directory + "/NEXT.OVL");
    const struct
    {
        const char* Name;
        Proof Given;
    } Cases[] = {{"no proof", Proof::None},
                 {"a replayed token", Proof::Replayed},
                 {"a proof file others may write", Proof::OtherWritable}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(StartWithKeysInTheEnvironment(c.Given), ::testing::ExitedWithCode(0), "");
    }
}

// A program's mark names it while it runs, and nothing else: not another machine's program of
// that number, not a later process given the number, not a mark that cannot be read.
TEST(ProgramMark, NamesThisRunningProgramOnly)
{
    const std::string mark = RunningProgramMark();
    ASSERT_FALSE(mark.empty());
    EXPECT_TRUE(MarkedProgramRuns(mark));
    const std::size_t startAt = mark.rfind(' ');
    const std::size_t processAt = mark.rfind(' ', startAt - 1);
    const std::string machine = mark.substr(0, processAt);
    const std::string process = mark.substr(processAt + 1, startAt - processAt - 1);
    const std::string start = mark.substr(startAt + 1);
    EXPECT_EQ(process, std::to_string(getpid()));
    for (const std::string& other :
         {"another-" + machine + " " + process + " " + start,
          machine + " " + process + " " + start + "1", machine + " 0 " + start,
          machine + " -1 " + start, machine + " " + process, std::string(), std::string("x y z")}) {
        EXPECT_FALSE(MarkedProgramRuns(other)) << other;
    }
}
