// The sample batch file, its shell-script twin and the game-directory file.
#include "installer/SampleBatch.h"

#include <sys/stat.h>

#include "installer/InstallerScreen.h"
#include "platform/DosNames.h"
#include "platform/FileWrites.h"
#include "platform/RunTimeText.h"

namespace {

// Writes the files that start the door on one node, a DOS batch file and a shell script, and the
// small file that records the game directory. WriteSampleBatch leads: it explains, builds the
// batch lines, writes both files, makes the script executable and shows the batch file. Both
// launch files take their argument from LaunchArgument, but the batch file uses the DOS path and
// the script the host path. The node number, BBS type, game directory and DigiLevel must be
// settled in the run beforehand.
void ExplainSampleBatch(const InstallerRun& run);
void ShowSampleBatch(const InstallerRun& run, const std::vector<std::string>& lines);
void MakeExecutable(std::string_view dosPath);

void ExplainSampleBatch(const InstallerRun& run)
{
    DrawInstallerFrame(run);
    WriteAt(8, 21, PlainColour, "The following is a Sample Batch (.BAT)");
    const std::string node = DigitsText(run.CurrentNode);
    WriteAt(9, 21, PlainColour, "file that will be created as SAMPLE" + node + ".BAT");
    WriteAt(10, 21, PlainColour, "and will need to be renamed and moved");
    WriteAt(11, 21, PlainColour, "to the directory that you specified for");
    WriteAt(12, 21, PlainColour, "DOORS in your BBS Configuration. The");
    WriteAt(13, 21, PlainColour, "name of this file depends on which BBS");
    WriteAt(14, 21, PlainColour, "Software you are curently running on.");
    WriteAt(15, 21, PlainColour, "A Linux BBS runs its twin SAMPLE" + node + ".SH.");
    WriteAt(16, 28, PromptColour, "Press ENTER to continue");
    // WriteSampleBatch calls this before it writes anything, so "Q" at this prompt ends the
    // installer without leaving launch files behind.
    AskLine();
}

void ShowSampleBatch(const InstallerRun& run, const std::vector<std::string>& lines)
{
    DrawInstallerFrame(run);
    // SampleBatchLines returns four lines, or six with the DF commands, so the list ends on row 14
    // at the latest and stays clear of the prompt on row 16.
    int row = 9;
    for (const std::string& line : lines) {
        WriteAt(row++, 25, PlainColour, line);
    }
    WriteAt(16, 28, PromptColour, "Press ENTER to continue");
    AskLine();
}

// Sets the execute bits wherever the read bits are, as chmod +x does. The platform has no
// call for it, so this goes to the host file directly; where that fails the script still
// runs as "sh SAMPLE<n>.SH".
void MakeExecutable(std::string_view dosPath)
{
    const std::string hostPath = HostPath(dosPath);
    struct stat status
    {};
    if (stat(hostPath.c_str(), &status) == 0) {
        const mode_t readable = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
        // The mask 07777 keeps the permission bits and drops the file type that stat reports with
        // them. Each read bit lies two places above the execute bit of the same class: mode 0640
        // has the read bits 0440, which shift to 0110 and give 0750.
        chmod(hostPath.c_str(), (status.st_mode & 07777) | (readable >> 2));
    }
}

} // namespace

std::string SampleFileName(int node, std::string_view extension)
{
    return "SAMPLE" + DigitsText(node) + std::string(extension);
}

std::string LaunchArgument(int bbsType, int node)
{
    // Node 3 gives "_TANGLO.C03", or "^TANGLO.C03" for the DORINFO type. The mark replaces the
    // first character, so the length and the digits at the end stay the same.
    std::string argument = NodeConfigFileName(node);
    if (bbsType == DorinfoBbsType) {
        argument[0] = '^';
    }
    return argument;
}

std::vector<std::string> SampleBatchLines(const InstallerRun& run)
{
    const std::string& gameDir = run.Answers.GameDirPath;
    // A game directory at the root of its drive is stored as the drive alone; "CD " with
    // nothing after it would stay in the drive's current directory instead of going to its root.
    const std::string directory = gameDir.size() > 2 ? gameDir.substr(2) : "\\";
    // For "C:\TANGLO" the lines are "C:" and "CD \TANGLO". The drive has its own line because CD
    // does not change the current drive. This relies on AskGameDir having accepted only paths
    // whose second character is the colon.
    std::vector<std::string> lines{"@ECHO OFF", gameDir.substr(0, 2), "CD " + directory};
    if (run.DigiLevel == 2) {
        lines.emplace_back("DF ON");
    }
    lines.push_back("TANGLO " + LaunchArgument(run.Answers.BbsType, run.CurrentNode));
    // The batch file runs line by line, so DF OFF takes effect only once TANGLO has returned.
    if (run.DigiLevel == 2) {
        lines.emplace_back("DF OFF");
    }
    return lines;
}

std::string ShellQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped
            // quote added and the quoting opened again: it's becomes 'it'\''s'. All other
            // characters, blanks and "$" included, are literal there.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string SampleScriptText(int node, std::string_view gameHostPath, std::string_view argument)
{
    const std::string name = SampleFileName(node, ".SH");
    const std::string pad(name.size(), ' ');
    std::string text = "#!/bin/sh\n";
    // First of all: a ^C or ^\ that the caller types while the BBS's terminal is still cooked
    // must not end the door before it takes the line over. An ignored signal stays ignored
    // across the exec, and every program of the door ignores both from its first step on.
    text += "trap '' INT QUIT\n";
    text += "# Tanglo on node " + DigitsText(node) + ". The BBS runs this script as the node's " +
            "door and passes on:\n";
    text += "#   " + name + "              the node's own drop file\n";
    text += "#   " + name + " FILE         the drop file of this visit: DOOR.SYS, DOOR32.SYS\n";
    text += "#   " + pad + "              or, on a DORINFO node, the DORINFO file\n";
    text += "#   " + name + " SOCKET       the caller's telnet socket, left open by the BBS\n";
    text += "#   " + name + " FILE SOCKET  both\n";
    text += "#   " + name + " NODE SOCKET  as Magicka calls it; NODE picks the node, so that one\n";
    text += "#   " + pad + "              script serves every node installed\n";
    text += "# The caller's line is TANGLO_COM1 when that is set. Otherwise it is standard I/O\n";
    text += "# when standard input is a terminal or a pipe (a BBS that relays the caller to\n";
    text += "# its doors does so there, whatever socket it passes), else the socket passed,\n";
    text += "# else what a DOOR32.SYS names, else standard I/O. A serial port is named here:\n";
    text += "#   export TANGLO_COM1=/dev/ttyS0\n";
    text += "# The door entry of each BBS (docs/sysop-guide.md has them in full); where one\n";
    text += "# entry serves every node, the BBS's node number picks the node's script:\n";
    text += "#   Synchronet  Command Line SAMPLE%#.SH %f, I/O Method Standard, Native\n";
    text += "#               Command Line SAMPLE%#.SH %f %h, I/O Method Socket, Native\n";
    text += "#   Mystic      D3 (DOOR32.SYS), Data SAMPLE%N.SH %Pdoor32.sys\n";
    text += "#   ENiGMA      cmd \"/bin/sh\", args [\"SAMPLE{node}.SH\", \"{dropFilePath}\"],\n";
    text += "#               io \"stdio\"\n";
    text += "#   WWIV 5      SAMPLE%N.SH %R, Exec with STDIO\n";
    text += "#   Magicka     Command = " + name + " (it adds NODE SOCKET), Stdio true or false\n";
    text += "#   x84         Door('SAMPLE%d.SH' % session.node, args=(dropfile,))\n";
    // The node's file name without its digits, for a node named by the BBS.
    const std::string nodeFilePrefix(
        argument.substr(0, argument.find_last_not_of("0123456789") + 1));
    text += "argument=" + ShellQuoted(argument) + "\n";
    text += "node=\n";
    text += "handle=\n";
    text += "file=\n";
    text += "for word in \"$@\"; do\n";
    text += "    case $word in\n";
    text += "    '') ;;\n";
    text += "    *[!0-9]*) file=${file:+$file }$word ;;\n";
    text += "    *) node=$handle handle=$word ;;\n";
    text += "    esac\n";
    text += "done\n";
    text += "if [ -n \"$node\" ]; then\n";
    text += "    node=${node#\"${node%%[!0]*}\"}\n";
    text += "    [ ${#node} -ge 2 ] || node=0$node\n";
    text += "    argument=" + ShellQuoted(nodeFilePrefix) + "$node\n";
    text += "fi\n";
    text += "case $file in\n";
    text += "'' | /* | [A-Za-z]:*) ;;\n";
    text += "*) file=$PWD/$file ;;\n";
    text += "esac\n";
    text += "if [ -z \"${TANGLO_COM1:-}\" ]; then\n";
    text += "    if [ -t 0 ] || [ -p /dev/stdin ]; then\n";
    text += "        TANGLO_COM1=stdio\n";
    text += "        export TANGLO_COM1\n";
    text += "    elif [ -n \"$handle\" ]; then\n";
    text += "        TANGLO_COM1=telnet:$handle\n";
    text += "        export TANGLO_COM1\n";
    text += "    fi\n";
    text += "fi\n";
    text += "cd " + ShellQuoted(gameHostPath) + " || exit 1\n";
    text += "exec ./TANGLO \"$argument\" ${file:+\"$file\"}\n";
    return text;
}

void WriteSampleBatch(const InstallerRun& run)
{
    ExplainSampleBatch(run);
    const std::vector<std::string> lines = SampleBatchLines(run);
    WriteTextFile(SampleFileName(run.CurrentNode, ".BAT"), lines, FileLife::GameData);
    const std::string scriptName = SampleFileName(run.CurrentNode, ".SH");
    // GameDirPath has no trailing backslash, so one is added before the path is turned into a host
    // path; a bare "C:" then means the root of the drive.
    WriteFileBytes(scriptName,
                   SampleScriptText(run.CurrentNode, HostPath(run.Answers.GameDirPath + "\\"),
                                    LaunchArgument(run.Answers.BbsType, run.CurrentNode)),
                   FileLife::GameData);
    // The execute bits are set on the existing file, so this has to follow the write.
    MakeExecutable(scriptName);
    ShowSampleBatch(run, lines);
}
