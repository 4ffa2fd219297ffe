// The shell-script twin of the sample batch file: quoting for the shell, and the script run as
// each BBS calls it, with a stand-in launcher that records what it was given.
#include "installer/SampleBatch.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the installer's generated shell script first as text and then by running it. The text
// tests compare quoting, the script's opening and closing lines, and generated names with fixed
// strings. The run tests build a scratch tree holding a game directory, a BBS directory, the
// script and a fake TANGLO. A run spawns the script with a chosen standard input and environment,
// waits for it, and parses the record the fake leaves beside the two directories. The record's
// line order is therefore shared between the fake's text and the parser, and both must change
// together.
extern char** environ;

namespace {

TEST(SampleBatchTest, ShellQuoting)
{
    // A single quote cannot appear inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: bob's becomes 'bob'\''s'. Dollar signs, backquotes and double
    // quotes are literal there and pass through unchanged.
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
    // The directory holds both a quote and a blank, so the cd line checked below comes out right
    // only if the path went through shell quoting.
    const std::string script = SampleScriptText(3, "/srv/bob's bbs/tanglo", "^TANGLO.C03");
    // Its first command ignores ^C and ^\, which the BBS's cooked terminal would turn into
    // signals for the door while it starts.
    EXPECT_EQ(script.rfind("#!/bin/sh\ntrap '' INT QUIT\n", 0), 0u) << script;
    // A failed cd must end the script, or ./TANGLO would be looked up in the caller's directory.
    // The ${file:+...} form passes no argument at all when there is no drop file, rather than an
    // empty one.
    EXPECT_TRUE(script.ends_with("\ncd '/srv/bob'\\''s bbs/tanglo' || exit 1\n"
                                 "exec ./TANGLO \"$argument\" ${file:+\"$file\"}\n"))
        << script;
    // The comments name each host's call and the ways of naming the line.
    for (const char* text : {"SAMPLE%#.SH %f %h", "SAMPLE%N.SH %Pdoor32.sys",
                             "[\"SAMPLE{node}.SH\", \"{dropFilePath}\"]", "SAMPLE%N.SH %R",
                             "SAMPLE3.SH (it adds NODE SOCKET)", "export TANGLO_COM1=/dev/ttyS0",
                             "docs/sysop-guide.md"}) {
        EXPECT_NE(script.find(text), std::string::npos) << text;
    }
    // The shell would take a carriage return as part of the last word on its line, so DOS line
    // endings would break the commands.
    EXPECT_EQ(script.find('\r'), std::string::npos);
}

// Standard input of the script, as the BBS leaves it.
enum class Stdin
{
    Nothing,  // /dev/null, as a socket door gets it
    Terminal, // a pseudo-terminal that the BBS relays
    Pipe      // a pipe that the BBS relays
};

struct Launched
{
    std::vector<std::string> Arguments;    // of the stand-in TANGLO, after its name
    // The fake expands this without a colon, so a variable set to nothing is recorded as an empty
    // line and stays distinct from an unset one.
    std::string Com1;                      // its TANGLO_COM1, "<unset>" when unset
    std::string Directory;                 // its working directory
    // Signal n is bit n - 1, as Linux shows it in the SigIgn line of /proc.
    unsigned long long IgnoredSignals = 0; // the mask of the signals it was started ignoring
};

class SampleScriptRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array, not
        // a pointer to a literal.
        char pattern[] = "/tmp/tanglo-script-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        // The blank in the name makes every run depend on the script quoting its game directory.
        Game = Root + "/tanglo game";
        Bbs = Root + "/bbs";
        ASSERT_EQ(mkdir(Game.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Bbs.c_str(), 0700), 0);
        // Writes one line per argument, then TANGLO_COM1, the directory and the signal mask. $$ is
        // the fake's own shell, so the mask is not that of sed. The relative ../launched lands in
        // Root only when the script has changed to the game directory.
        WriteExecutable(Game + "/TANGLO", "#!/bin/sh\n"
                                          "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                                          "  printf '%s\\n' \"${TANGLO_COM1-<unset>}\" \"$PWD\"\n"
                                          "  sed -n 's/^SigIgn:\\t*//p' /proc/$$/status\n"
                                          "} > ../launched\n");
        WriteExecutable(Root + "/SAMPLE3.SH", SampleScriptText(3, Game + "/", "_TANGLO.C03"));
    }

    void TearDown() override
    {
        const std::string command = "rm -rf '" + Root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static void WriteExecutable(const std::string& path, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before it is made executable and run.
        std::ofstream(path) << text;
        chmod(path.c_str(), 0700);
    }

    // Runs the script from the BBS's directory with the arguments, standard input and
    // TANGLO_COM1 given; what the stand-in launcher was started with.
    Launched Run(const std::vector<std::string>& arguments, Stdin input,
                 const std::optional<std::string>& com1)
    {
        int stdinFd = -1;
        int other = -1;
        // The other end stays open until the child has been waited for. Closing the
        // pseudo-terminal's master earlier would hang up the slave, and the script could no longer
        // see a terminal on its input.
        if (input == Stdin::Terminal) {
            other = posix_openpt(O_RDWR | O_NOCTTY);
            EXPECT_GE(other, 0);
            grantpt(other);
            unlockpt(other);
            // The slave can be opened only after unlockpt. O_NOCTTY keeps it from becoming the
            // test process's controlling terminal.
            stdinFd = open(ptsname(other), O_RDWR | O_NOCTTY);
        } else if (input == Stdin::Pipe) {
            int ends[2];
            EXPECT_EQ(pipe(ends), 0);
            stdinFd = ends[0];
            other = ends[1];
        } else {
            stdinFd = open("/dev/null", O_RDONLY);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        // Changes directory in the child alone, so the test process stays where it is. Relative
        // drop file arguments are thus resolved from Bbs.
        posix_spawn_file_actions_addchdir_np(&actions, Bbs.c_str());
        const std::string script = Root + "/SAMPLE3.SH";
        std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>(script.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // The environment is built from nothing, so a TANGLO_COM1 in the tester's own shell cannot
        // affect a case. PATH is there for the fake's sed.
        std::vector<std::string> variables{"PATH=/usr/bin:/bin"};
        if (com1) {
            variables.push_back("TANGLO_COM1=" + *com1);
        }
        // These pointers refer into the strings of variables, so that vector must be complete
        // first; a later push_back could move them.
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        close(stdinFd);
        close(other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        std::ifstream recorded(Root + "/launched");
        std::vector<std::string> lines;
        for (std::string line; std::getline(recorded, line);) {
            lines.push_back(line);
        }
        // All cases of a test share one Root, so a record left behind could pass for the result of
        // a later run that never reached the launcher.
        std::remove((Root + "/launched").c_str());
        if (lines.size() < 3) {
            ADD_FAILURE() << "the launcher was not started";
            return {};
        }
        Launched launched;
        // The record is read from its end because the number of arguments varies: mask, directory,
        // TANGLO_COM1, and whatever remains is the arguments.
        launched.IgnoredSignals = std::stoull(lines.back(), nullptr, 16);
        lines.pop_back();
        launched.Directory = lines.back();
        lines.pop_back();
        launched.Com1 = lines.back();
        lines.pop_back();
        launched.Arguments = lines;
        return launched;
    }

    std::string Root;
    std::string Game;
    std::string Bbs;
};

TEST_F(SampleScriptRun, EachHostsCallReachesTheLauncher)
{
    // Together the cases fix an order of choice: a preset TANGLO_COM1 wins, then a terminal or
    // pipe gives stdio, then a socket number gives telnet:N. A leading number names the node, so
    // 012 with 9 turns C03 into C12 and gives telnet:9.
    const struct
    {
        const char* Host;
        std::vector<std::string> Arguments;
        Stdin Input;
        std::optional<std::string> Com1; // set before
        std::vector<std::string> Launcher;
        const char* ChosenCom1;
    } Cases[] = {
        {"no arguments", {}, Stdin::Nothing, std::nullopt, {"_TANGLO.C03"}, "<unset>"},
        {"Synchronet, standard I/O: the drop file",
         {"/sbbs/node3/DOOR.SYS"},
         Stdin::Terminal,
         std::nullopt,
         {"_TANGLO.C03", "/sbbs/node3/DOOR.SYS"},
         "stdio"},
        {"Synchronet socket door: the drop file and the socket",
         {"/sbbs/node3/door32.sys", "7"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C03", "/sbbs/node3/door32.sys"},
         "telnet:7"},
        {"Magicka socket door: NODE SOCKET",
         {"3", "9"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C03"},
         "telnet:9"},
        {"Magicka names the node",
         {"012", "9"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C12"},
         "telnet:9"},
        {"Magicka on a pseudo-terminal passes its socket as well",
         {"3", "9"},
         Stdin::Terminal,
         std::nullopt,
         {"_TANGLO.C03"},
         "stdio"},
        {"a BBS that relays the caller through pipes",
         {"/mystic/temp3/door32.sys", "12"},
         Stdin::Pipe,
         std::nullopt,
         {"_TANGLO.C03", "/mystic/temp3/door32.sys"},
         "stdio"},
        {"a drop file relative to the BBS's directory",
         {"node3/door.sys"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C03", "BBS/node3/door.sys"},
         "<unset>"},
        {"a drop file split at its blank",
         {"/bbs/node", "3/door.sys"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C03", "/bbs/node 3/door.sys"},
         "<unset>"},
        {"a DOS path",
         {"C:\\BBS\\DOOR.SYS"},
         Stdin::Nothing,
         std::nullopt,
         {"_TANGLO.C03", "C:\\BBS\\DOOR.SYS"},
         "<unset>"},
        {"TANGLO_COM1 set beforehand wins over a socket",
         {"7"},
         Stdin::Nothing,
         "/dev/ttyS0",
         {"_TANGLO.C03"},
         "/dev/ttyS0"},
        {"TANGLO_COM1 set beforehand wins over a terminal",
         {},
         Stdin::Terminal,
         "fd:4",
         {"_TANGLO.C03"},
         "fd:4"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Host);
        const Launched launched = Run(c.Arguments, c.Input, c.Com1);
        std::vector<std::string> expected = c.Launcher;
        for (std::string& argument : expected) {
            // Bbs is known only at run time, so the table writes BBS/ in its place. Dropping three
            // characters keeps the slash: BBS/node3/door.sys becomes Bbs followed by
            // /node3/door.sys.
            if (argument.rfind("BBS/", 0) == 0) {
                argument = Bbs + argument.substr(3);
            }
        }
        EXPECT_EQ(launched.Arguments, expected);
        EXPECT_EQ(launched.Com1, c.ChosenCom1);
        // The script was generated with a slash after the game directory, yet the shell's PWD must
        // come out without it.
        EXPECT_EQ(launched.Directory, Game);
        // A ^C from the caller before the launcher's own first step finds it ignoring SIGINT.
        const unsigned long interruptAndQuit = (1UL << (SIGINT - 1)) | (1UL << (SIGQUIT - 1));
        // SIGINT is 2 and SIGQUIT is 3, so the mask is 2 | 4 = 6. Both bits must be set, while
        // other ignored signals inherited from the test's parent are allowed.
        EXPECT_EQ(launched.IgnoredSignals & interruptAndQuit, interruptAndQuit)
            << std::hex << launched.IgnoredSignals;
    }
}

TEST(SampleBatchTest, FileNames)
{
    // File names take the number as it is, while the launch argument pads its second number to two
    // digits: 3 gives C03 and 10 gives C10.
    EXPECT_EQ(SampleFileName(1, ".BAT"), "SAMPLE1.BAT");
    EXPECT_EQ(SampleFileName(12, ".SH"), "SAMPLE12.SH");
    EXPECT_EQ(LaunchArgument(1, 3), "_TANGLO.C03");
    EXPECT_EQ(LaunchArgument(16, 10), "^TANGLO.C10");
}

} // namespace
