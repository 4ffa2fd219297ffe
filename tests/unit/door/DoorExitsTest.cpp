// The ways out of a visit, and the entry that routes errors, carrier loss and program ends to
// them.
#include "door/DoorExits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/Dialogue.h"
#include "door/DoorEntry.h"
#include "door/DoorEvents.h"
#include "door/DoorFixture.h"
#include "door/HandOverFiles.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"
#include "platform/crossing/NodeConfig.h"

namespace {

// The text without its ANSI colour and cursor sequences.
std::string WithoutSequences(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only ESC directly followed by a bracket opens a sequence. A lone ESC, or one that is the
        // last byte, stays in the text, and the bound check keeps the look ahead inside the
        // string.
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            // The scan stops on the letter that ends the sequence, and the for loop's own
            // increment then steps over it. In ESC[1;33mA it goes from index 2 to the m at 6, and
            // the A at 7 is kept. A sequence cut off by the end of the text simply ends the loop.
            // The cast matters because isalpha is undefined for negative values, and the door
            // sends bytes above 0x7f.
            while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

class DoorExitsTest : public DoorFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it replaces Run with a new DoorRun; fields set
        // before it would be lost.
        DoorFixture::SetUp();
        Run.Visit.StartParam = "_TANGLO.C01";
        Run.Visit.Drop.NodeText = "2";
        Run.Visit.Drop.CallerName = "JOHN DOE";
        // The flag and the file go together: a run that holds the lock has HoldsLock set and its
        // caller and node in the file. Tests that need another node's lock must change both.
        Run.HoldsLock = true;
        fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
    }

    // Runs a way out and gives the exit status it ends with.
    template <typename WayOut> std::optional<int> EndStatus(WayOut wayOut)
    {
        // A way out ends by throwing ProgramEnd, not by returning. One that does return gives
        // nullopt, which equals no status and so fails the comparison; other exceptions pass
        // through to the test.
        try {
            wayOut();
        } catch (const ProgramEnd& end) {
            return end.ExitStatus;
        }
        return std::nullopt;
    }

    static bool LockLeft()
    {
        return fake::GetFile(LockPath).has_value();
    }
};

TEST_F(DoorExitsTest, LeaveDoorSaysWhereTheCallerReturns)
{
    EXPECT_EQ(EndStatus([&] { LeaveDoor(Run); }), 0);
    const std::string sent = WithoutSequences(Sent());
    // The form feed that clears the caller's screen is no bracket sequence, so WithoutSequences
    // leaves it in and its place before the closing line can be checked.
    const auto clear = sent.find('\x0c');
    const auto closing = sent.find("\xAE Closing Door and Returning you to MY BBS \xAF");
    ASSERT_NE(clear, std::string::npos) << sent;
    ASSERT_NE(closing, std::string::npos) << sent;
    EXPECT_LT(clear, closing);
    EXPECT_FALSE(LockLeft());
    EXPECT_FALSE(Run.HoldsLock);
    EXPECT_FALSE(fake::PortOpenNow());
    // The whole work file is compared, so the leaving step must have run exactly once and no
    // hand-over step with it.
    EXPECT_EQ(WorkDone(), "leaving\n");
}

TEST_F(DoorExitsTest, CloseDoorReleasesLockAndPort)
{
    EXPECT_EQ(EndStatus([&] { CloseDoor(Run); }), 0);
    EXPECT_FALSE(LockLeft());
    EXPECT_FALSE(fake::PortOpenNow());
    // The fixture narrowed the text window to rows 1 to 23; the way out must open it again down to
    // row 25.
    EXPECT_EQ(LocalScreen().WindowBottom, 25);
}

TEST_F(DoorExitsTest, CarrierLostShowsItsNoticeLocallyOnTheFifthLine)
{
    // The columns centre the notice on 80 characters. The fixed words take 31, so MY BBS makes 37:
    // (80 - 37) / 2 is 21 after rounding down, and the 1-based column is 22. The 30-character name
    // makes 61, which gives 9 and column 10.
    const struct
    {
        const char* BbsName;
        int Column;
    } Cases[] = {{"MY BBS", 22}, {"DOS", 24}, {"THE LONGEST BBS NAME THERE IS!", 10}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.BbsName);
        StartFreshCase();
        // The name is set after the fresh case has begun, since the set-up puts MY BBS back each
        // time.
        Run.Visit.BbsName = c.BbsName;
        fake::DropCarrier();
        // An F10 waiting meanwhile starts no second way out inside this one.
        fake::PressSysopKey(SysopKey::ForceOff);
        EXPECT_EQ(EndStatus([&] { CarrierLost(Run); }), 0);
        const std::string notice = std::string("Carrier Dropped - Returning to ") + c.BbsName;
        EXPECT_EQ(RowFrom(5, c.Column, notice.size()), notice) << Row(5);
        EXPECT_EQ(CellAt(5, c.Column).Fore, 12);
        EXPECT_EQ(CellAt(5, c.Column).Back, 0);
        EXPECT_FALSE(LockLeft());
        EXPECT_FALSE(fake::PortOpenNow());
        EXPECT_EQ(ScreenText().find("Sysop has requested"), std::string::npos);
    }
}

TEST_F(DoorExitsTest, ForceOffSendsTheCallerBack)
{
    // An F10 pressed again meanwhile starts no second force-off inside this one.
    fake::PressSysopKey(SysopKey::ForceOff);
    // ForceOff is called directly, not through the key, so the F10 still waiting is already the
    // second one. If a line of this way out acted on it, the request would be sent twice, which
    // the last check looks for past the first match.
    EXPECT_EQ(EndStatus([&] { ForceOff(Run); }), 0);
    const std::string sent = WithoutSequences(Sent());
    const auto request = sent.find("Sysop has requested that you return to MY BBS");
    const auto closing =
        sent.find("\xAE Closing TANGLO Door and Returning to BBS -- Please Wait \xAF");
    ASSERT_NE(request, std::string::npos) << sent;
    ASSERT_NE(closing, std::string::npos) << sent;
    EXPECT_LT(request, closing);
    EXPECT_NE(ScreenText().find("Sysop has requested that you return to MY BBS"),
              std::string::npos);
    EXPECT_FALSE(LockLeft());
    EXPECT_FALSE(fake::PortOpenNow());
    EXPECT_EQ(WorkDone(), "");
    EXPECT_EQ(sent.find("Sysop has requested", request + 1), std::string::npos) << sent;
}

TEST_F(DoorExitsTest, ForceOffInLocalModeSendsNothing)
{
    // Local mode is switched on after the set-up has opened the port and emptied the sent bytes,
    // so anything found by Sent() would come from the way out itself.
    UseLocalMode();
    EXPECT_EQ(EndStatus([&] { ForceOff(Run); }), 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_NE(ScreenText().find("Sysop has requested that you return to MY BBS"),
              std::string::npos);
    EXPECT_FALSE(LockLeft());
}

TEST_F(DoorExitsTest, FatalErrorNamesTheErrorAndEndsWithStatusOne)
{
    const std::string message = "Fatal Error: 53 in TANGLO - Please notify SYSOP ";
    // An F10 waiting meanwhile starts no second way out inside this one.
    fake::PressSysopKey(SysopKey::ForceOff);
    // A fatal error ends with status 1, where leaving, force-off and carrier loss end with 0; the
    // number passed in appears unchanged in the message.
    EXPECT_EQ(EndStatus([&] { FatalError(Run, 53); }), 1);
    const std::string sent = WithoutSequences(Sent());
    EXPECT_NE(sent.find(message), std::string::npos);
    EXPECT_EQ(sent.find("Sysop has requested"), std::string::npos) << sent;
    EXPECT_NE(ScreenText().find(message), std::string::npos);
    EXPECT_FALSE(LockLeft());
    EXPECT_FALSE(fake::PortOpenNow());
}

TEST_F(DoorExitsTest, FatalErrorBeforeTheColourSetIsLegible)
{
    // A default CallerOutput is the state before UseAnsiColours has run. An error that early must
    // reach the caller without any escape sequence, so the sent bytes are searched raw here.
    Run.Output = CallerOutput{};
    EXPECT_EQ(EndStatus([&] { FatalError(Run, 62); }), 1);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("Fatal Error: 62 in TANGLO - Please notify SYSOP "), std::string::npos);
    EXPECT_EQ(sent.find('\x1b'), std::string::npos);
    const std::string screen = ScreenText();
    const auto at = screen.find("Fatal Error: 62");
    ASSERT_NE(at, std::string::npos);
    // ScreenText() joins rows of 80 characters and a line end, so each row takes 81 places. Offset
    // 162, for example, is row 162 / 81 + 1 = 3 and column 162 % 81 + 1 = 1. The assertion above
    // must stay in front: npos would index far outside the cells.
    const Cell& first = CellAt(static_cast<int>(at / 81) + 1, static_cast<int>(at % 81) + 1);
    EXPECT_EQ(first.Fore, 7);
    EXPECT_EQ(first.Back, 0);
}

TEST_F(DoorExitsTest, NoWayOutFreesAnotherNodesLock)
{
    // The set-up gave this run the lock, so the flag is cleared and the file replaced by one from
    // another caller on node 1. The ways out must go by the flag, not by the file being there, or
    // they would open a game that someone else is playing.
    Run.HoldsLock = false;
    fake::PutFile(LockPath, "ANN\r\n1\r\n");
    EXPECT_EQ(EndStatus([&] { FatalError(Run, 53); }), 1);
    EXPECT_EQ(EndStatus([&] { ForceOff(Run); }), 0);
    EXPECT_EQ(EndStatus([&] { CarrierLost(Run); }), 0);
    EXPECT_EQ(fake::GetFile(LockPath), "ANN\r\n1\r\n");
}

// How a way out went, in one line: its exit status, how often each way out's first words were
// sent, the page pauses sent after the first of them, the lock and the program's work.
std::string WayOutReport(DoorRun& run, void (*start)(DoorRun& run))
{
    // The value -1 stays in the report when start returns without ending the program, so such a
    // case cannot match an expected status of 0.
    int status = -1;
    try {
        start(run);
    } catch (const ProgramEnd& end) {
        status = end.ExitStatus;
    }
    const std::string sent = WithoutSequences(fake::TakeSentBytes());
    const char* const Markers[] = {"TIME LIMIT EXCEEDED!", "No input in 3 minutes!",
                                   "Sysop has requested", "is currently in use by"};
    std::string report = "status " + std::to_string(status);
    std::size_t begun = std::string::npos;
    // The counts follow the order of Markers, and the expected reports rely on that order. A
    // marker that is not found gives npos, the largest value, so min keeps the earliest one that
    // was sent.
    for (const char* marker : Markers) {
        report += ", " + std::to_string(CountOf(sent, marker));
        begun = std::min(begun, sent.find(marker));
    }
    // Text before the first marker is dropped because a page pause may rightly come there: it is
    // what leads to the inactivity exit. Without a marker, substr(npos) would throw, hence the
    // separate branch.
    const std::string after = begun == std::string::npos ? "" : sent.substr(begun);
    report += ", pauses after " + std::to_string(CountOf(after, "More: ["));
    report += fake::GetFile(LockPath) ? ", lock kept" : ", lock gone";
    report += WorkDone().empty() ? ", no work" : ", work done";
    return report;
}

// A small screen pauses after every line or two. The lines of a way out never pause: before
// they did, a caller who answered nothing met the inactivity exit at the pause, whose lines
// paused again, and the visit recursed until the stack ran out. So each case runs in a child
// process of its own.
TEST_F(DoorExitsTest, WaysOutOnASmallScreenEndWithoutAPause)
{
    // The work entry differs by way out: the time limit and inactivity exits run the leaving step,
    // while F10 and the in-use notice do not. The lock stays only in the in-use cases, where it
    // belongs to ANN and HoldsLock is false.
    const struct
    {
        const char* name;
        const char* screenLength;
        void (*start)(DoorRun& run);
        // Status; TIME LIMIT, no input, F10, in use; pauses; lock; the program's work.
        const char* report;
    } Cases[] = {
        {"time up at a line, screen of 4", "4",
         [](DoorRun& run) {
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             WriteLine(run, "A LINE");
         },
         "status 0, 1, 0, 0, 0, pauses after 0, lock gone, work done"},
        {"time up at a line, screen of 5", "5",
         [](DoorRun& run) {
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             WriteLine(run, "A LINE");
         },
         "status 0, 1, 0, 0, 0, pauses after 0, lock gone, work done"},
        {"no answer at a page pause, screen of 4", "4",
         [](DoorRun& run) {
             // These lines fill the small screen and bring up the page pause; with nothing typed,
             // the pause runs into the inactivity exit. A screen of 5 needs one line more than a
             // screen of 4.
             WriteLine(run, "ONE");
             WriteLine(run, "TWO");
         },
         "status 0, 0, 1, 0, 0, pauses after 0, lock gone, work done"},
        {"no answer at a page pause, screen of 5", "5",
         [](DoorRun& run) {
             for (const char* line : {"ONE", "TWO", "THREE"}) {
                 WriteLine(run, line);
             }
         },
         "status 0, 0, 1, 0, 0, pauses after 0, lock gone, work done"},
        {"F10, screen of 4", "4",
         [](DoorRun& run) {
             fake::PressSysopKey(SysopKey::ForceOff);
             HandlePendingEvents(run);
         },
         "status 0, 0, 0, 1, 0, pauses after 0, lock gone, no work"},
        {"time up in the in-use notice", "4",
         [](DoorRun& run) {
             run.HoldsLock = false;
             fake::PutFile(LockPath, "ANN\r\n1\r\n");
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             ShowGameInUse(run, "ANN", "1");
         },
         "status 0, 0, 0, 0, 1, pauses after 0, lock kept, no work"},
        // The sysop's F10 while a way out shows its notice starts no second way out: before,
        // the wait inside the notice acted on it.
        {"F10 in the time limit's pause", "24",
         [](DoorRun& run) {
             // The key is pressed from inside the wait, when the way out is already under way.
             // Pressed earlier, it could be handled before the notice began and would test another
             // path.
             fake::BeforeEachWait([] { fake::PressSysopKey(SysopKey::ForceOff); });
             run.Visit.VisitEndTime = VisitNow(run.Visit) - 1;
             WriteLine(run, "A LINE");
         },
         "status 0, 1, 0, 0, 0, pauses after 0, lock gone, work done"},
        {"F10 in the in-use notice", "24",
         [](DoorRun& run) {
             fake::BeforeEachWait([] { fake::PressSysopKey(SysopKey::ForceOff); });
             run.HoldsLock = false;
             fake::PutFile(LockPath, "ANN\r\n1\r\n");
             ShowGameInUse(run, "ANN", "1");
         },
         "status 0, 0, 0, 0, 1, pauses after 0, lock kept, no work"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        StartFreshCase();
        // The length is set after StartFreshCase(), whose set-up puts it back to 24.
        Run.Visit.Drop.ScreenLength = c.screenLength;
        // The child writes its report to stderr because that is the text EXPECT_EXIT matches, and
        // it does so as a regular expression. The child's own exit code is 0 even when the way out
        // fails; that status stands in the report. A stack that runs out ends the child otherwise
        // and fails just this case.
        EXPECT_EXIT(
            {
                std::fputs(WayOutReport(Run, c.start).c_str(), stderr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), c.report);
    }
}

TEST_F(DoorExitsTest, EntryRoutesEveryEndToItsWayOut)
{
    const struct
    {
        const char* Name;
        void (*ContinueVisit)(DoorRun& run);
        int Status;
        const char* Screen;
    } Cases[] = {
        {"returns", [](DoorRun&) {}, 0, ""},
        {"program end", [](DoorRun&) { throw ProgramEnd{0}; }, 0, ""},
        {"run-time error",
         [](DoorRun&) {
             throw RunTimeError{53, "C:\\GAME\\TANGLO.MGR", "missing"};
         },
         1, "Fatal Error: 53 in TANGLO - Please notify SYSOP"},
        {"out of memory", [](DoorRun&) { throw std::bad_alloc{}; }, 1,
         "Fatal Error: 7 in TANGLO - Please notify SYSOP"},
        {"carrier lost", [](DoorRun&) { throw CarrierDropped{}; }, 0,
         "Carrier Dropped - Returning to MY BBS"},
        {"carrier lost during the fatal error",
         [](DoorRun&) {
             // The line drops before the error is thrown, so the fatal error meets a lost carrier
             // while it is being reported. The notice changes to the carrier's, but the status
             // stays 1 as the visit did fail.
             fake::DropCarrier();
             throw RunTimeError{61, "C:\\GAME\\_TANGLO.LV1", "disk full"};
         },
         1, "Carrier Dropped - Returning to MY BBS"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // RunDoorProgramWith builds its own DoorRun, so the fixture's Run plays no part. The
        // platform must be fresh before the files are put, or the reset would take them away.
        const fake::FreshPlatform platform;
        PutNodeVisitFiles();
        fake::PutFile(LockPath, "JOHN DOE\r\n2\r\n");
        EXPECT_EQ(RunDoorProgramWith({"0", "_TANGLO.C02"}, c.ContinueVisit), c.Status);
        EXPECT_NE(ScreenText().find(c.Screen), std::string::npos) << ScreenText();
        EXPECT_FALSE(fake::PortOpenNow());
    }
}

// A game directory that the program's user cannot write: the caller sees the fatal error as
// for any file error, and the sysop's screen says below it why and what to do.
TEST_F(DoorExitsTest, GameDirectoryThatCannotBeWrittenIsNamedToTheSysop)
{
    const std::string notice = "/srv/bbs/tanglo is not writable by user bbs: chown -R bbs "
                               "/srv/bbs/tanglo";
    const fake::FreshPlatform platform;
    PutNodeVisitFiles();
    fake::SetDirectoryWriteNotice(notice);
    fake::FailWritesWith(70);
    // CheckGameLock is used because it writes to the game directory; the planted error 70 then
    // travels through the entry like any other run-time error.
    EXPECT_EQ(RunDoorProgramWith({"0", "_TANGLO.C02"}, [](DoorRun& run) { CheckGameLock(run); }),
              1);
    const std::string sent = fake::TakeSentBytes();
    EXPECT_NE(sent.find("Fatal Error: 70 in TANGLO - Please notify SYSOP"), std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("chown"), std::string::npos) << sent;
    const std::string screen = ScreenText();
    const std::size_t told = screen.find("TANGLO: /srv/bbs/tanglo is not writable by user bbs");
    ASSERT_NE(told, std::string::npos) << screen;
    // Rows are joined from top to bottom, so a smaller offset means higher up or further left. A
    // missing fatal error gives npos and fails this check too.
    EXPECT_LT(screen.find("Fatal Error: 70 in TANGLO - Please notify SYSOP"), told) << screen;
}

TEST_F(DoorExitsTest, EntryFreesTheLockItTook)
{
    const fake::FreshPlatform platform;
    PutNodeVisitFiles();
    EXPECT_EQ(RunDoorProgramWith({"0", "_TANGLO.C02"},
                                 [](DoorRun& run) {
                                     // No lock file is put beforehand, so the lock is this run's
                                     // own when the carrier drops. Status 0 shows the carrier
                                     // route, which must free it.
                                     CheckGameLock(run);
                                     throw CarrierDropped{};
                                 }),
              0);
    EXPECT_FALSE(LockLeft());
}

} // namespace
