// A remote visit on the fake caller's line for the door's unit tests: ANSI colours, a caller's
// screen length of 24, an hour left, the game directory C:\GAME\, and a door program's own work
// at the start and the ways out that leaves a line in a file for each step it does.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "door/CommandLine.h"
#include "door/DoorEntry.h"
#include "door/DoorRun.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/ScreenModel.h"
#include "platform/SerialPortKit.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/crossing/SampleNode.h"
#include "platform/fake/FakePlatform.h"

// The file in which the stand-in program's work notes each step that the runtime ran.
inline const char* const WorkPath = "C:\\GAME\\WORK.TXT";

// The steps of the stand-in program's work that the runtime has run, a line each.
inline std::string WorkDone()
{
    return fake::GetFile(WorkPath).value_or("");
}

inline void NoteWork(const char* step)
{
    fake::PutFile(WorkPath, WorkDone() + step + "\n");
}

// A door program's own work, as its entry registers it: each step notes that it ran (put
// straight into the stand-in files, so that no file failure a test plants reaches it).
inline void RegisterStandInWork(DoorRun& run)
{
    run.Hooks.AtVisitStart = [](DoorRun&) { NoteWork("start"); };
    run.Hooks.AfterPlayerHandedOver = [](DoorRun&) { NoteWork("player handed over"); };
    run.Hooks.BeforeLeaving = [](DoorRun&) { NoteWork("leaving"); };
    run.Hooks.BeforeHandOver = [](DoorRun&) { NoteWork("hand-over"); };
}

// A fixture whose tables begin each case as a test of its own begins: StartFreshCase(), at the
// top of a case, gives it a fresh platform with the fixture's set-up run on it again.
class TableFixture : public ::testing::Test
{
  protected:
    void StartFreshCase()
    {
        fake::ResetPlatform();
        SetUp();
    }
};

class DoorFixture : public TableFixture
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;

    void SetUp() override
    {
        Run = DoorRun{};
        RegisterStandInWork(Run);
        int status = 1;
        OpenPort(1, status, 8, 0, 1, 38400, 3, 0);
        ASSERT_EQ(status, 0);

        VisitState& visit = Run.Visit;
        visit.GameDir = "C:\\GAME\\";
        visit.VersionText = "v8.20";
        visit.CallerName = "JOHN DOE";
        visit.BbsName = "MY BBS";
        visit.SysopName = "SAM SYSOP";
        visit.NodeNumber = 1;
        visit.LocalMode = false;
        visit.ConnectText = "38400";
        visit.GraphicsMode = "GR";
        visit.Drop.Port = "COM1:";
        visit.Drop.ConnectRate = "38400";
        visit.Drop.ScreenLength = "24";
        visit.ComPort = 1;
        visit.RuleLine = std::string(79, '\xcd');
        visit.CrText = "\r";
        visit.LfText = "\n";
        visit.CrLfText = "\r\n";
        visit.BellText = "\x07";
        visit.LocalBackspaceText = "\x1d \x1d";
        visit.RemoteBackspaceText = "\x08 \x08";
        StartVisitClock(visit);
        visit.VisitEndTime = TimeOfDay() + 3600;
        UseAnsiColours(Run.Output);
        SetTextWindow(1, 23);
        fake::TakeSentBytes();
    }

    // A visit on the local keyboard alone.
    void UseLocalMode()
    {
        Run.Visit.LocalMode = true;
        Run.Visit.ConnectText = "Local";
    }

    // Everything sent to the caller since the last call.
    static std::string Sent()
    {
        return fake::TakeSentBytes();
    }

    // One row of the sysop's screen, 80 characters.
    static std::string Row(int row)
    {
        return ScreenRowText(LocalScreen(), row);
    }

    // The characters of a row from a column on (both 1-based).
    static std::string RowFrom(int row, int column, std::size_t count)
    {
        return Row(row).substr(static_cast<std::size_t>(column - 1), count);
    }

    static const Cell& CellAt(int row, int column)
    {
        return LocalScreen()
            .Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }

    // ESC followed by the text: Esc("[1;37;40m").
    static std::string Esc(std::string_view text)
    {
        return "\x1b" + std::string(text);
    }

    DoorRun Run;
};

// The game lock of the fixture's game directory.
inline const char* const LockPath = "C:\\GAME\\_TANGLO.XYZ";

// The memory of the callers' terminals in the fixture's game directory, and what it holds.
inline const char* const TerminalMemoryPath = "C:\\GAME\\_TANGLO.CHR";
inline std::string TerminalMemory()
{
    return fake::GetFile(TerminalMemoryPath).value_or("(none)");
}

// The text followed by blanks up to the width.
inline std::string Padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// The whole sysop's screen, a line for each row.
inline std::string ScreenText()
{
    std::string text;
    for (int row = 1; row <= ScreenRows; ++row) {
        text += ScreenRowText(LocalScreen(), row) + "\n";
    }
    return text;
}

// How often a text occurs in another.
inline int CountOf(std::string_view haystack, std::string_view needle)
{
    int count = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

// Steps of the wall clock as NTP or a virtual machine's resume makes them, in seconds.
inline constexpr double WallClockSteps[] = {3600, -3600, 2 * 86400, -2 * 86400, 400 * 86400, -600};

// The wall clock steps once, at the start of the next wait or sleep: while the door waits.
inline void StepWallClockAtNextWait(double seconds)
{
    auto stepped = std::make_shared<bool>(false);
    fake::BeforeEachWait([seconds, stepped] {
        if (!*stepped) {
            *stepped = true;
            fake::StepWallClock(seconds);
        }
    });
}

// A door program run through the door's entry as TANGLO-M.OVL: on the arguments after the
// program's name, with the stand-in work registered, continueVisit standing for the rest of the
// program. Returns the exit status.
inline int RunDoorProgramWith(std::vector<std::string> arguments,
                              void (*continueVisit)(DoorRun& run))
{
    arguments.insert(arguments.begin(), "TANGLO-M.OVL");
    DoorRun run;
    RegisterStandInWork(run);
    return RunDoorCommandLine(std::move(arguments), run,
                              [&run, continueVisit] { continueVisit(run); });
}

// A node visit ready to start: hand-over files, node 2's configuration and its drop file.
inline void PutNodeVisitFiles()
{
    fake::PutFile("C:\\GAME\\_TANGLO.PAT", "C:\\GAME\\\r\n");
    fake::PutFile("C:\\GAME\\_TANGLO.VER", "v8.20\r\n");
    const NodeConfig config = SampleNode();
    fake::PutFile("C:\\GAME\\_TANGLO.C02", EncodeNodeConfig(config));
    std::string drop = "COM1:\r\n2400\r\n8\r\n2\r\n";
    for (int n = 5; n <= 21; ++n) {
        drop += n == 10 ? "JOHN DOE\r\n" : n == 18 ? "3600\r\n" : n == 19 ? "60\r\n" : "\r\n";
    }
    fake::PutFile("C:\\BBS\\DOOR.SYS", drop);
}
