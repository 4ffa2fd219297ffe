// Stand-ins for the platform services, for unit tests: files in memory, a clock that only moves
// when told to or when the program sleeps or waits, a console without a terminal, and a caller's
// line that records what is sent and plays back what the caller types.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/FileWrites.h"

namespace fake {

// Everything back to its start: no files, current directory C:\GAME, clock at 01-15-1995
// 12:00:00, empty screen, no keys, no port open, carrier present, an empty environment.
void ResetPlatform();

// A fresh platform for one test or one case of a table: made when it is made, so that each test
// fixture holds one as a member and each case of a table declares one at its top. (Nothing is
// reset when it goes: a fixture may set up a visit in a passing fixture and take it over.)
struct FreshPlatform
{
    FreshPlatform()
    {
        ResetPlatform();
    }
    FreshPlatform(const FreshPlatform&) = delete;
    FreshPlatform& operator=(const FreshPlatform&) = delete;
};

// One case of a table begins as a test of its own does: on a fresh platform, with the fixture's
// set-up (given as a function, since it is the fixture's own) run again on it.
class FreshCase
{
  public:
    template <class SetUpFunction> explicit FreshCase(SetUpFunction setUp)
    {
        setUp();
    }
    FreshCase(const FreshCase&) = delete;
    FreshCase& operator=(const FreshCase&) = delete;

  private:
    FreshPlatform Platform;
};

// Files, keyed by the DOS path made absolute against the current directory, upper case,
// with "\" separators ("C:\GAME\_TANGLO.PAT").
void SetCurrentDirectory(std::string_view dosDirectory);
void PutFile(std::string_view dosPath, std::string_view bytes);
std::optional<std::string> GetFile(std::string_view dosPath);
std::vector<std::string> FileNames();
// Every later write (or create) fails with this run-time error number; 0 turns it off.
void FailWritesWith(int runTimeErrorNumber);
// Runs once, right before the next RenameFile: what another program does in that moment.
void BeforeNextRename(std::function<void()> action);
// Runs before every change of a file (a write, a create, a rename, a delete) with the path it
// changes, until set again (an empty action ends it). A test cuts a program off at a chosen
// step from here: an exception thrown stops it before that change, a dropped carrier or a
// sysop key ends the visit at the next point that looks.
void BeforeEachFileChange(std::function<void(const std::string& path)> action);
// How the program last wrote the file (a record write counts as game data); none when it has
// not written it.
std::optional<FileLife> LifeOfLastWrite(std::string_view dosPath);
// The n-th action runs right after the n-th of the following exclusive creates that found the
// file there: what other programs do between that create and what comes after it.
void AfterFailedCreates(std::vector<std::function<void()>> actions);
// A network share whose cache still shows a removed file: the next `creates` exclusive creates
// of that name find it there although no file is; opening it finds none and creates none.
void KeepShowingRemovedFile(std::string_view dosPath, int creates);
// A name that is there but is not a plain file (a symbolic link, a directory, a fifo): exclusive
// creates find it, reads find no file, record opens are the access error.
void PutNotPlainFile(std::string_view dosPath);
bool NotPlainFileThere(std::string_view dosPath);
// Another program has its turn at the directory for the next seconds (negative: for ever).
void TakeDirectoryTurnElsewhere(double seconds);
// Another running program holds the file (HoldFile), or no longer does.
void HoldFileElsewhere(std::string_view dosPath, bool held);
// The file that this program holds; none when it holds none.
std::optional<std::string> FileHeldHere();
// What DirectoryWriteNotice and FileWriteNotice give from now on (empty: writable).
void SetDirectoryWriteNotice(std::string_view notice);

// The clock. Setting it, or stepping it, moves the wall clock alone (as NTP or a virtual
// machine's resume does); advancing it is time passing, on the steady clock too.
void SetClock(std::string_view date, double timeOfDay);
void AdvanceClock(double seconds);
void StepWallClock(double seconds);
double SecondsSlept();
// Runs at the start of every wait for input and every sleep, until set again (an empty action
// ends it): what happens to the machine while the program waits.
void BeforeEachWait(std::function<void()> action);

// The local keyboard: keys as the door sees them (one character, or character 0 plus scan).
void PressLocalKey(std::string_view key);
void PressSysopKey(SysopKey key);
// The sysop's terminal goes away: the keys pressed before are still read, then there are none.
void UnplugLocalKeyboard();

// The caller's line.
struct PortOpening
{
    int Port = 0;
    int DataBits = 0;
    int ParityCode = 0;
    int StopBits = 0;
    std::int32_t Rate = 0;
    int FlowCode = 0;
    int Fossil = 0;
};
std::optional<PortOpening> LastPortOpening();
// Every later opening of a port fails for this reason (the text of PortOpenFailure); empty: they
// open.
void RefusePort(std::string_view reason);
bool PortOpenNow();
int CarrierWatch();
// Bytes the caller types; each call is one burst that arrives at the next wait.
void TypeCallerBytes(std::string_view bytes);
// A burst that the line delivers that many seconds from now: a wait that would last past then
// ends as it arrives.
void TypeCallerBytesLater(double seconds, std::string_view bytes);
// Everything sent to the caller since the last call.
std::string TakeSentBytes();
void DropCarrier();
void RaiseHangupSignal();
// The caller's side holds back all that is sent from now on (XOFF), or takes it again. A send
// meanwhile waits as the real line's does: the clock moves on to the send deadline and the
// bytes are dropped; without a deadline it throws OutputHeldForEver.
void HoldCallerLine(bool held);
// Everything dropped at the send deadline since the last call.
std::string TakeDroppedBytes();

// The environment the program finds: a variable set (or unset with nothing), a descriptor that
// is an inherited socket, and whether standard input is a terminal or a pipe.
void SetEnvironment(std::string_view name, std::optional<std::string> value);
void InheritSocket(long descriptor);
void SetRelayOnStdin(bool relay);

// The lines of the visit log since the last call (or the start), each with its line end.
std::vector<std::string> TakeLoggedLines();

// This program's mark (RunningProgramMark): none, as by default, or the one given.
void SetProgramMark(std::string_view mark);
// Whether a program of this machine that the mark names runs now (MarkedProgramRuns); this
// program's own mark runs while it is set.
void SetMarkedProgramRunning(std::string_view mark, bool running);

// What StartProgram throws instead of running a program.
struct ProgramStarted
{
    std::string Program;
    std::vector<std::string> Arguments;
};

// What a send throws when the line holds it back and nothing would ever end its wait.
struct OutputHeldForEver
{};

// What a wait throws when nothing will ever arrive (no keys, no caller bytes, no deadline),
// so that a test ends instead of waiting for ever.
struct InputExhausted
{};

} // namespace fake
