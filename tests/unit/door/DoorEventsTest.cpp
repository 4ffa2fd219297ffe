// The sysop's keys and the hang-up signal, acted on at the safe points of the main flow.
#include "door/DoorEvents.h"

#include <string>

#include "door/Dialogue.h"
#include "door/DoorFixture.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/CallerOutput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"

namespace {

class DoorEventsTest : public DoorFixture
{};

TEST_F(DoorEventsTest, MinuteKeysMoveTheLimit)
{
    // The end time is read before any key is handled, so the sum is plain: 60 + 60 - 60 leaves it
    // 60 seconds later. The fixture grants 3600 seconds, so the minutes shown in row 24 become 61.
    const double end = Run.Visit.VisitEndTime;
    fake::PressSysopKey(SysopKey::AddMinute);
    fake::PressSysopKey(SysopKey::AddMinute);
    fake::PressSysopKey(SysopKey::SubtractMinute);
    HandlePendingEvents(Run);
    EXPECT_EQ(Run.Visit.VisitEndTime, end + 60);
    EXPECT_EQ(RowFrom(24, 66, 3), " 61");
}

// F10 ends the visit; its own lines act on no sysop key, so that an F10 pressed again while they
// go out starts no second way out.
TEST_F(DoorEventsTest, ForceOffEndsTheVisitOnce)
{
    fake::PressSysopKey(SysopKey::ForceOff);
    fake::PressSysopKey(SysopKey::ForceOff);
    EXPECT_THROW(HandlePendingEvents(Run), ProgramEnd);
    const std::string sent = Sent();
    const std::string request = "Sysop has requested that you return to ";
    const auto first = sent.find(request);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(sent.find(request, first + 1), std::string::npos) << sent;
}

TEST_F(DoorEventsTest, ForceOffAfterTheTimeIsUpIsNoTimeLimitExit)
{
    // With the end 100 seconds in the past, a force-off line that still checked the clock would
    // start the time limit exit from inside this one.
    Run.Visit.VisitEndTime = VisitNow(Run.Visit) - 100;
    fake::PressSysopKey(SysopKey::ForceOff);
    EXPECT_THROW(HandlePendingEvents(Run), ProgramEnd);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("Sysop has requested that you return to "), std::string::npos);
    EXPECT_EQ(sent.find("TIME LIMIT EXCEEDED!"), std::string::npos);
    EXPECT_FALSE(fake::GetFile("C:\\GAME\\_TANGLO.DAT").has_value());
}

TEST_F(DoorEventsTest, ForceOffAtAPromptWritesItsOwnLineEnds)
{
    fake::PressSysopKey(SysopKey::ForceOff);
    // The waiting F10 is acted on before the prompt's own text goes out, so the caller gets no
    // question that nobody will take an answer to.
    EXPECT_THROW(WritePrompt(Run, "Choice? "), ProgramEnd);
    const std::string sent = Sent();
    EXPECT_EQ(sent.find("Choice? "), std::string::npos);
    // The request, a blank line, then the closing line after one more line end.
    EXPECT_NE(sent.find("return to " + Esc("[1;33;40m") + "MY BBS\r\n\r\n\r\n"), std::string::npos)
        << sent;
}

TEST_F(DoorEventsTest, HangupIsACarrierLoss)
{
    // Each row enters by a different safe point, and all of them must turn the signal into
    // CarrierDropped, not ProgramEnd, which leaves the choice of the way out to whoever catches
    // it.
    const struct
    {
        const char* name;
        void (*step)(DoorRun&);
    } Cases[] = {
        {"between steps", [](DoorRun& run) { HandlePendingEvents(run); }},
        {"at a line", [](DoorRun& run) { WriteLine(run, "X"); }},
        {"at a key wait", [](DoorRun& run) { ReadKey(run, ""); }},
        {"in a wait", [](DoorRun& run) { WaitSeconds(run, 5); }},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        StartFreshCase();
        fake::RaiseHangupSignal();
        EXPECT_THROW(c.step(Run), CarrierDropped);
    }
}

TEST_F(DoorEventsTest, SysopKeyAtAPromptIsHandledAndTheWaitGoesOn)
{
    fake::PressSysopKey(SysopKey::AddMinute);
    // Both the sysop's key and the caller's byte are waiting before ReadKey starts. The key must
    // change the end time without being returned as input or ending the read.
    fake::TypeCallerBytes("Y");
    const double end = Run.Visit.VisitEndTime;
    EXPECT_EQ(ReadKey(Run, ""), "Y");
    EXPECT_EQ(Run.Visit.VisitEndTime, end + 60);
}

TEST_F(DoorEventsTest, WaitSecondsSleepsThenActsOnKeys)
{
    // The counter is a running total, so only the difference belongs to this wait. The key pressed
    // beforehand must neither shorten the 3 seconds nor get lost.
    const double slept = fake::SecondsSlept();
    fake::PressSysopKey(SysopKey::SubtractMinute);
    const double end = Run.Visit.VisitEndTime;
    WaitSeconds(Run, 3);
    EXPECT_EQ(fake::SecondsSlept() - slept, 3);
    EXPECT_EQ(Run.Visit.VisitEndTime, end - 60);
}

} // namespace
