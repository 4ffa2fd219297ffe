// The dialogue's input: lines, keys, pause answers and the wait for Enter from both keyboards,
// with their echo and the inactivity watch.
#include "door/Dialogue.h"

#include <string>
#include <vector>

#include "door/DoorEvents.h"
#include "door/DoorFixture.h"
#include "door/Pauses.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Failures.h"

namespace {

class DialogueTest : public DoorFixture
{};

using namespace std::string_literals;

const std::string RemoteRubOut = "\x08 \x08";

TEST_F(DialogueTest, LineEditing)
{
    const struct
    {
        const char* name;
        std::string typed;
        std::string result;
        std::string echo;
    } Cases[] = {
        {"lower case comes back in capitals", "yes\r", "YES", "YES\r\n"},
        {"Enter alone", "\r", "", "\r\n"},
        {"backspace on an empty line sends nothing",
         "\x08"
         "AB\x08\r",
         "A", "AB" + RemoteRubOut + "\r\n"},
        {"character 7 rubs out", "AB\x07\r", "A", "AB" + RemoteRubOut + "\r\n"},
        {"DEL rubs out as backspace does", "HIDEOUZ\x7fS\r", "HIDEOUS",
         "HIDEOUZ" + RemoteRubOut + "S\r\n"},
        {"DEL on an empty line sends nothing", "\x7f\r", "", "\r\n"},
        {"high characters are kept", "\x82\xff\r", "\x82\xff", "\x82\xff\r\n"},
        {"control characters are dropped", "\x01Z\x1b\x0b\r", "Z", "Z\r\n"},
        {"only letters are upper-cased", "a1-z{\r", "A1-Z{", "A1-Z{\r\n"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        fake::TypeCallerBytes(c.typed);
        EXPECT_EQ(ReadLine(Run, ""), c.result);
        EXPECT_EQ(Sent(), c.echo);
        EXPECT_EQ(Run.Output.LinesOnPage, 1);
    }
}

// As the caller's terminal ends a line, in one burst or split over two: one Enter each time.
TEST_F(DialogueTest, EveryFormOfEnterEndsOneLine)
{
    const struct
    {
        const char* name;
        std::vector<std::string> bursts;
    } Cases[] = {
        {"CR", {"ab\r", "cd\r"}},
        {"CR LF", {"ab\r\ncd\r\n"}},
        {"CR LF split", {"ab\r", "\ncd\r", "\n"}},
        {"CR NUL split", {"ab\r", "\0cd\r\0"s}},
        {"lone LF", {"ab\ncd\n"}},
        {"NULs between the keys", {"\0a\0b\0\r\0\0c"s, "\0\0d\r"s}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& burst : c.bursts) {
            fake::TypeCallerBytes(burst);
        }
        EXPECT_EQ(ReadLine(Run, ""), "AB");
        EXPECT_EQ(ReadLine(Run, ""), "CD");
        EXPECT_EQ(Sent(), "AB\r\nCD\r\n");
    }
}

// A host that writes NULs for ever after the caller has gone: they are never keys, so the menu
// is not drawn again for each of them and the inactivity exit still comes.
TEST_F(DialogueTest, NulsAreNeverKeysAndTheQuietCallerIsStillSentBack)
{
    for (int burst = 0; burst < 50; ++burst) {
        fake::TypeCallerBytes(std::string(100, '\0'));
    }
    const double start = TimeOfDay();
    EXPECT_THROW(ReadKey(Run, "> "), ProgramEnd);
    EXPECT_GE(TimeOfDay() - start, 180);
    EXPECT_EQ(Sent().rfind("> \r\n\r\nNo input in 3 minutes!", 0), 0u);
}

TEST_F(DialogueTest, LineKeepsAtMost255Characters)
{
    fake::TypeCallerBytes(std::string(300, 'x') + "\r");
    EXPECT_EQ(ReadLine(Run, ""), std::string(255, 'X'));
    EXPECT_EQ(Sent(), std::string(300, 'X') + "\r\n");
}

TEST_F(DialogueTest, PromptGoesOutFirstAndThePageCountStartsAgain)
{
    Run.Output.LinesOnPage = 9;
    fake::TypeCallerBytes("a\r");
    EXPECT_EQ(ReadLine(Run, "Name? "), "A");
    EXPECT_EQ(Sent(), "Name? A\r\n");
    EXPECT_EQ(Run.Output.LinesOnPage, 1);
}

TEST_F(DialogueTest, LocalKeyboardTypesForTheCaller)
{
    fake::PressLocalKey("h");
    fake::PressLocalKey("i");
    fake::PressLocalKey("\r");
    EXPECT_EQ(ReadLine(Run, ""), "HI");
    EXPECT_EQ(Sent(), "HI\r\n");
    EXPECT_EQ(RowFrom(1, 1, 3), "HI ");
}

TEST_F(DialogueTest, LocalKeyWinsOverWaitingBytes)
{
    fake::TypeCallerBytes("A");
    fake::PressLocalKey("B");
    EXPECT_EQ(ReadKey(Run, ""), "B");
    EXPECT_EQ(ReadKey(Run, ""), "A");
}

TEST_F(DialogueTest, LocalModeNeverReadsThePort)
{
    UseLocalMode();
    fake::TypeCallerBytes("Z\r");
    fake::PressLocalKey("q");
    fake::PressLocalKey("\r");
    EXPECT_EQ(ReadLine(Run, ""), "Q");
    EXPECT_EQ(Sent(), "");
    // With nothing more on the local keyboard the input would wait for ever.
    EXPECT_THROW(ReadLine(Run, ""), fake::InputExhausted);
}

TEST_F(DialogueTest, KeyIgnoresEnterAndBlank)
{
    fake::TypeCallerBytes("\r m");
    EXPECT_EQ(ReadKey(Run, ""), "M");
    EXPECT_EQ(Sent(), "M\r\n");
    EXPECT_EQ(Run.Output.LinesOnPage, 0);
}

TEST_F(DialogueTest, KeyReturnsQAndControlKeys)
{
    const struct
    {
        std::string typed;
        std::string key;
    } Cases[] = {{"q", "Q"}, {"\x1b", "\x1b"}, {"7", "7"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.key);
        fake::TypeCallerBytes(c.typed);
        EXPECT_EQ(ReadKey(Run, "Choice? "), c.key);
        EXPECT_EQ(Sent(), "Choice? " + c.key + "\r\n");
    }
}

TEST_F(DialogueTest, NavigationKeysOfTheLocalKeyboard)
{
    const struct
    {
        unsigned char scan;
        const char* key;
    } Cases[] = {{73, "P"}, {81, "N"}, {72, "U"}, {80, "D"}, {71, "F"}, {79, "L"}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.key);
        const std::string pressed = std::string(1, '\0') + static_cast<char>(c.scan);
        fake::PressLocalKey(pressed);
        EXPECT_EQ(ReadKey(Run, "", true), c.key);
        // The echo shows the scan-code character.
        EXPECT_EQ(Sent(), std::string(1, static_cast<char>(c.scan)) + "\r\n");
        fake::PressLocalKey(pressed);
        EXPECT_EQ(ReadKey(Run, ""), pressed);
        Sent();
    }
    fake::TypeCallerBytes("p");
    EXPECT_EQ(ReadKey(Run, "", true), "P");
}

TEST_F(DialogueTest, CallersCursorKeysAreTheSysopsForTheViewer)
{
    const struct
    {
        const char* client;
        std::string typed;
        const char* key;
        char echo;
    } Cases[] = {
        {"xterm Page Up", "\x1b[5~", "P", 'I'},   {"xterm Page Down", "\x1b[6~", "N", 'Q'},
        {"xterm up", "\x1b[A", "U", 'H'},         {"xterm down, application", "\x1bOB", "D", 'P'},
        {"xterm Home", "\x1b[H", "F", 'G'},       {"xterm End, application", "\x1bOF", "L", 'O'},
        {"PuTTY Home", "\x1b[1~", "F", 'G'},      {"PuTTY End", "\x1b[4~", "L", 'O'},
        {"SyncTERM Page Up", "\x1b[V", "P", 'I'}, {"SyncTERM Page Down", "\x1b[U", "N", 'Q'},
        {"SyncTERM End", "\x1b[K", "L", 'O'},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.client);
        fake::TypeCallerBytes(c.typed);
        EXPECT_EQ(ReadKey(Run, "", true), c.key);
        EXPECT_EQ(Sent(), std::string(1, c.echo) + "\r\n");
    }
}

TEST_F(DialogueTest, CallersKeySequencesTypeNothing)
{
    // Left and right, up, Delete, Insert, F1 and F7 inside a guess, as SyncTERM, xterm and
    // PuTTY send them.
    fake::TypeCallerBytes("gu\x1b[De\x1b[C\x1bOA\x1b[3~s\x1b[@\x1bOPs\x1b[18~\r");
    EXPECT_EQ(ReadLine(Run, ""), "GUESS");
    EXPECT_EQ(Sent(), "GUESS\r\n");
}

TEST_F(DialogueTest, MenusIgnoreTheCallersCursorKeys)
{
    fake::TypeCallerBytes("\x1b[A\x1b[6~\x1b[V\x1bOHq");
    EXPECT_EQ(ReadKey(Run, ""), "Q");
    EXPECT_EQ(Sent(), "Q\r\n");
    // The sysop's cursor keys are keys at a menu as before.
    fake::PressLocalKey(std::string(1, '\0') + "H");
    EXPECT_EQ(ReadKey(Run, ""), std::string(1, '\0') + "H");
}

TEST_F(DialogueTest, CallersFunctionKeysAreNoSysopKeys)
{
    const double end = Run.Visit.VisitEndTime;
    fake::TypeCallerBytes("\x1b[18~\x1b[19~\x1b[21~y");
    EXPECT_EQ(ReadKey(Run, ""), "Y");
    EXPECT_EQ(Sent(), "Y\r\n");
    EXPECT_EQ(Run.Visit.VisitEndTime, end);
}

TEST_F(DialogueTest, SequenceSplitAcrossReadsIsOneKey)
{
    const double start = VisitNow(Run.Visit);
    fake::TypeCallerBytes("\x1b");
    fake::TypeCallerBytes("[");
    fake::TypeCallerBytes("6~");
    EXPECT_EQ(ReadKey(Run, "", true), "N");
    EXPECT_LT(VisitNow(Run.Visit) - start, 0.5);
    fake::TypeCallerBytes("ab\x1b");
    fake::TypeCallerBytes("[Dc\r");
    EXPECT_EQ(ReadLine(Run, ""), "ABC");
    // The LF that follows in the next read belongs to that Enter, as the sequence did to its ESC.
    fake::TypeCallerBytes("\n\x1bO");
    fake::TypeCallerBytes("Bd\r\n");
    EXPECT_EQ(ReadLine(Run, ""), "D");
}

TEST_F(DialogueTest, LoneEscapeOfTheCallerCountsAfterHalfASecond)
{
    const double start = VisitNow(Run.Visit);
    fake::TypeCallerBytes("\x1b");
    EXPECT_EQ(ReadKey(Run, "", true), "\x1b");
    EXPECT_GE(VisitNow(Run.Visit) - start, 0.5);
    EXPECT_LT(VisitNow(Run.Visit) - start, 0.6);
    // An ESC that a plain key follows is the key ESC at once, and the key comes after it.
    fake::TypeCallerBytes("\x1b");
    fake::TypeCallerBytes("x");
    const double second = VisitNow(Run.Visit);
    EXPECT_EQ(ReadKey(Run, ""), "\x1b");
    EXPECT_EQ(ReadKey(Run, ""), "X");
    EXPECT_LT(VisitNow(Run.Visit) - second, 0.5);
}

TEST_F(DialogueTest, LoneEscapeCountsAfterHalfASecondWhateverTheWallClockDoes)
{
    for (const double step : WallClockSteps) {
        SCOPED_TRACE(step);
        StartFreshCase();
        const double start = SteadySeconds();
        fake::TypeCallerBytes("\x1b");
        StepWallClockAtNextWait(step);
        EXPECT_EQ(ReadKey(Run, "", true), "\x1b");
        EXPECT_NEAR(SteadySeconds() - start, 0.5, 0.1);
    }
}

TEST_F(DialogueTest, PasteWithSequencesKeepsEveryKey)
{
    std::string pasted;
    std::string line;
    for (int i = 0; i < 40; ++i) {
        pasted += "ab\x1b[Dc\x1bOBd";
        line += "ABCD";
    }
    fake::TypeCallerBytes(pasted + "\r");
    EXPECT_EQ(ReadLine(Run, ""), line);
    EXPECT_EQ(Sent(), line + "\r\n");
}

// A long paste is echoed without a look at the local keyboard for every key, but the sysop's
// key still comes through it within a few dozen keys, and no pasted key is lost.
TEST_F(DialogueTest, LocalKeyComesThroughALongPaste)
{
    fake::TypeCallerBytes(std::string(100, 'a'));
    EXPECT_EQ(ReadKey(Run, ""), "A");
    fake::PressLocalKey("b");
    int before = 0;
    while (ReadKey(Run, "") == "A") {
        ++before;
    }
    EXPECT_LE(before, 32);
    int after = 0;
    while (ReceivedBytesBuffered()) {
        EXPECT_EQ(ReadKey(Run, ""), "A");
        ++after;
    }
    EXPECT_EQ(1 + before + after, 100);
}

TEST_F(DialogueTest, Utf8CallerTypesCodePage437)
{
    SetLineCharset(LineCharset::Utf8);
    fake::TypeCallerBytes("caf\xc3\xa9 \xe2\x82\xac!\xc3");
    fake::TypeCallerBytes("\xbc\r");
    EXPECT_EQ(ReadLine(Run, ""), "CAF\x82 !\x81");
    // The echo goes back in UTF-8; the sysop's screen holds the code page 437 characters.
    EXPECT_EQ(Sent(), "CAF\xc3\xa9 !\xc3\xbc\r\n");
    EXPECT_EQ(RowFrom(1, 1, 7), "CAF\x82 !\x81");
}

TEST_F(DialogueTest, PauseAnswer)
{
    const struct
    {
        const char* name;
        std::string typed;
        std::string key;
        std::string echo;
        int rubOuts;
    } Cases[] = {
        {"n after an ignored x", "xqn", "N", "N", 41},
        {"s", "s", "S", "S", 41},
        {"Enter", "\r", "\r", "", 40},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        fake::TypeCallerBytes(c.typed);
        EXPECT_EQ(ReadPauseAnswer(Run), c.key);
        std::string expected = c.echo;
        for (int i = 0; i < c.rubOuts; ++i) {
            expected += RemoteRubOut;
        }
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Run.Output.LinesOnPage, 0);
    }
}

TEST_F(DialogueTest, WaitForEnterIgnoresEveryOtherKey)
{
    fake::TypeCallerBytes("QX n\x08");
    fake::TypeCallerBytes("\r");
    WaitForEnter(Run);
    EXPECT_EQ(Sent(), "\r\n");
    EXPECT_EQ(Run.Output.LinesOnPage, 1);
}

TEST_F(DialogueTest, InputLeavesNoPendingColour)
{
    Run.Output.PendingColour = Esc("[1;33;40m");
    fake::TypeCallerBytes("k");
    ReadKey(Run, "");
    EXPECT_EQ(Run.Output.PendingColour, "");
}

TEST_F(DialogueTest, QuietCallerIsReturnedToTheBbs)
{
    const double start = TimeOfDay();
    EXPECT_THROW(ReadLine(Run, ""), ProgramEnd);
    const std::string sent = Sent();
    EXPECT_EQ(sent.rfind("\r\n\r\nNo input in 3 minutes!  Returning to BBS.\r\n", 0), 0u) << sent;
    EXPECT_GE(TimeOfDay() - start, 180);
    EXPECT_GE(fake::SecondsSlept(), 3);
}

// A step of the wall clock while the caller sits at an input or the door pauses moves no
// deadline: the caller's next key is taken with the minutes left as they were, and a quiet
// caller is sent back 3 minutes after the input began.
TEST_F(DialogueTest, WallClockStepMovesNoDeadline)
{
    const struct
    {
        const char* name;
        std::string typed;
        double pauseBefore; // seconds of a pause before the input
        void (*input)(DoorRun& run);
    } Places[] = {
        {"menu key", "m", 0, [](DoorRun& run) { ReadKey(run, "> "); }},
        {"line input", "yes\r", 0, [](DoorRun& run) { ReadLine(run, "> "); }},
        {"page pause", "\r", 0, [](DoorRun& run) { MorePrompt(run); }},
        {"Enter pause", "\r", 0, [](DoorRun& run) { PressEnter(run, 0); }},
        {"key after a pause", "m", 3,
         [](DoorRun& run) {
             WaitSeconds(run, 3);
             ReadKey(run, "> ");
         }},
    };
    for (const auto& place : Places) {
        for (const double step : WallClockSteps) {
            for (const bool typing : {true, false}) {
                SCOPED_TRACE(std::string(place.name) + ", step of " + std::to_string(step) +
                             (typing ? " s, a key comes" : " s, no key"));
                StartFreshCase();
                // A player file for the monthly reset of the way out after a step into another
                // month.
                fake::PutFile("C:\\GAME\\_TANGLO.PLA", std::string(8700, '\0'));
                const double start = SteadySeconds();
                if (typing) {
                    fake::TypeCallerBytes(place.typed);
                }
                StepWallClockAtNextWait(step);
                if (!typing) {
                    EXPECT_THROW(place.input(Run), ProgramEnd);
                    EXPECT_NE(Sent().find("No input in 3 minutes!"), std::string::npos);
                    EXPECT_NEAR(SteadySeconds() - start, place.pauseBefore + 180 + 3, 1);
                    continue;
                }
                place.input(Run);
                const double passed = SteadySeconds() - start;
                EXPECT_NEAR(Run.Visit.VisitEndTime - VisitNow(Run.Visit), 3600 - passed, 1);
                EXPECT_GE(MinutesLeft(Run.Visit), 59);
                EXPECT_LE(MinutesLeft(Run.Visit), 60);
                WriteLine(Run, "MAIN MENU");
                const std::string sent = Sent();
                EXPECT_EQ(sent.find("No input"), std::string::npos) << sent;
                EXPECT_EQ(sent.find("TIME LIMIT"), std::string::npos) << sent;
            }
        }
    }
}

TEST_F(DialogueTest, InactivityExitEndsTheTypedLineWithoutRepeatingIt)
{
    fake::TypeCallerBytes("AB");
    EXPECT_THROW(ReadLine(Run, ""), ProgramEnd);
    EXPECT_NE(Sent().find("AB\r\n\r\nNo input in 3 minutes!"), std::string::npos);
}

} // namespace

namespace {

// A caller's line that holds back everything the door sends (the caller's XOFF): the visit still
// ends of itself, at the inactivity exit or the time limit, whichever comes first, and the
// closing lines are dropped at once instead of waiting again.
struct HeldLineCase
{
    const char* Name;
    double SecondsLeft;
    std::string Typed; // after the hold
    std::string Reason;
    double EndsAfter; // seconds from the hold until the program ends
};

void PrintTo(const HeldLineCase& c, std::ostream* out)
{
    *out << c.Name;
}

class HeldLineTest : public DoorFixture, public ::testing::WithParamInterface<HeldLineCase>
{};

TEST_P(HeldLineTest, TheVisitEndsOfItselfAndNothingWaitsAgain)
{
    const HeldLineCase& c = GetParam();
    Run.Visit.VisitEndTime = TimeOfDay() + c.SecondsLeft;
    fake::HoldCallerLine(true);
    fake::TypeCallerBytes(c.Typed);
    const double start = TimeOfDay();
    EXPECT_THROW(
        {
            ReadKey(Run, "> ");
            WriteLine(Run, "MAIN MENU");
        },
        ProgramEnd);
    // The reason's own pause (3 or 4 seconds) is the only time taken after the deadline.
    EXPECT_GE(TimeOfDay() - start, c.EndsAfter);
    EXPECT_LT(TimeOfDay() - start, c.EndsAfter + 5);
    EXPECT_EQ(Sent(), "");
    const std::string dropped = fake::TakeDroppedBytes();
    EXPECT_EQ(dropped.rfind("> ", 0), 0u) << dropped;
    EXPECT_NE(dropped.find(c.Reason), std::string::npos) << dropped;
    EXPECT_NE(dropped.find("Closing Door and Returning you to "), std::string::npos);
    EXPECT_FALSE(fake::PortOpenNow());
}

// Once held output has been dropped, what the door sends while the line still holds back is
// dropped at once: a prompt, or the answer to a key the caller typed while the door could not
// read it, does not make the visit wait as long again.
TEST_F(DoorFixture, AfterADropTheLineStillHeldDoesNotHoldUpTheDoorAgain)
{
    const std::string screenful(9000, 'x'); // more than is gathered before it is sent
    fake::TypeCallerBytes("1");
    EXPECT_EQ(ReadKey(Run, "> "), "1");
    Sent();
    fake::HoldCallerLine(true);
    const double start = TimeOfDay();
    WriteLine(Run, screenful);
    EXPECT_GE(TimeOfDay() - start, 180);
    fake::TypeCallerBytes("2");
    EXPECT_EQ(ReadKey(Run, "> "), "2");
    WriteLine(Run, screenful);
    FlushPort();
    EXPECT_LT(TimeOfDay() - start, 181);
    EXPECT_EQ(Sent(), "");
    // Once the caller lets the line go, what is sent reaches it again.
    fake::HoldCallerLine(false);
    WriteLine(Run, "MAIN MENU");
    FlushPort();
    EXPECT_EQ(Sent(), "MAIN MENU\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, HeldLineTest,
    ::testing::Values(HeldLineCase{"Inactivity", 3600, "", "No input in 3 minutes!", 180},
                      // The prompt held until the time limit: the key is never read.
                      HeldLineCase{"TimeLimit", 60, "4", "TIME LIMIT EXCEEDED!", 60}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
