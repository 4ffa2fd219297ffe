// The caller's terminal: the question about its code page at the start of a visit, and the keys
// that come in meanwhile.
#include "door/terminal/CallerTerminal.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "door/Dialogue.h"
#include "door/DoorFixture.h"
#include "door/terminal/CallerInput.h"
#include "door/terminal/VisitClock.h"
#include "platform/Environment.h"
#include "platform/Failures.h"
#include "platform/Wait.h"

namespace {

// Plays the caller's terminal against ChooseCallerCharset, which sends a test character between
// two cursor position requests and tells UTF-8 from code page 437 by how far the cursor moved. The
// result shows in three places: the line's current charset, the port's TANGLO_CHARSET variable and
// a terminal memory file with a word for each caller. A caller with a remembered word is not
// waited for; the answer is then picked out of the keys by ReadKey or ReadLine, which may correct
// the charset, the memory and the screen. So the charset is chosen first in each test, and keys
// are read afterwards to show that no part of an answer gets through.
class CallerTerminalTest : public DoorFixture
{};

// ESC [6n asks the terminal for its cursor position. The bytes C3 A9 between the two requests are
// one character in UTF-8 but two in code page 437, so the second report is one or two columns
// further on than the first.
const std::string Question = "\r\x1b[6n\xc3\xa9\x1b[6n";
// Goes back to column 1 and erases the line, so that the test character does not stay on the
// caller's screen.
const std::string Cleared = "\r\x1b[K";

// The two cursor position reports of a terminal whose cursor started in column 1 of row 5 and
// moved on by the columns given.
std::string Answer(int columns)
{
    // Answer(1) ends in column 2, as a UTF-8 terminal reports, and Answer(2) in column 3, as a
    // code page 437 terminal does.
    return "\x1b[5;1R\x1b[5;" + std::to_string(1 + columns) + "R";
}

// The variable is both the sysop's setting and the place where the chosen code page is left.
// "(unset)" tells a variable that was not written from one that is empty.
std::string CharsetLeft()
{
    return EnvironmentValue("TANGLO_CHARSET1").value_or("(unset)");
}

TEST_F(CallerTerminalTest, AnsiCallersTerminalIsAskedOnce)
{
    const struct
    {
        const char* terminal;
        std::vector<std::string> answer;
        LineCharset charset;
        const char* left;
        // NONE and CP437 both run the line in code page 437. NONE records that the two reports did
        // not both come, whereas a wrapped cursor is a full answer and counts as CP437.
        const char* remembered;
    } Cases[] = {
        {"UTF-8 terminal (xterm, PuTTY)", {Answer(1)}, LineCharset::Utf8, "utf8", "UTF8"},
        {"code page 437 terminal (SyncTERM)", {Answer(2)}, LineCharset::Cp437, "cp437", "CP437"},
        {"answer split across reads",
         {"\x1b[5;", "1R\x1b", "[5;2", "R"},
         LineCharset::Utf8,
         "utf8",
         "UTF8"},
        {"the cursor wrapped to the next row",
         {"\x1b[5;80R\x1b[6;1R"},
         LineCharset::Cp437,
         "cp437",
         "CP437"},
        {"only one report", {"\x1b[5;1R"}, LineCharset::Cp437, "cp437", "NONE"},
        {"no answer", {}, LineCharset::Cp437, "cp437", "NONE"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.terminal);
        StartFreshCase();
        // Each part is typed separately, so a report may be spread over several reads and must be
        // put together again.
        for (const std::string& part : c.answer) {
            fake::TypeCallerBytes(part);
        }
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_EQ(CurrentLineCharset(), c.charset);
        EXPECT_EQ(Sent(), Question + Cleared);
        EXPECT_EQ(CharsetLeft(), c.left);
        // The caller is remembered, so that the next visit need not wait.
        EXPECT_EQ(TerminalMemory(), std::string(c.remembered) + " JOHN DOE\r\n");
        // The answer never reaches the game as keys.
        fake::TypeCallerBytes("q");
        EXPECT_EQ(ReadKey(Run, ""), "Q");
    }
}

TEST_F(CallerTerminalTest, NoAnswerWaitsTwoSeconds)
{
    const double start = VisitNow(Run.Visit);
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    // Without an answer the wait lasts its full two seconds, and hardly longer. The line then runs
    // in code page 437 and the caller is remembered as NONE.
    EXPECT_GE(VisitNow(Run.Visit) - start, 2);
    EXPECT_LT(VisitNow(Run.Visit) - start, 2.1);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_EQ(TerminalMemory(), "NONE JOHN DOE\r\n");
    // An answer that comes later types nothing, and its code page is taken and remembered.
    fake::TypeCallerBytes(Answer(1) + "y");
    // The key wait takes both reports out of the input and applies them, so "y" is the first key
    // that the game sees.
    EXPECT_EQ(ReadKey(Run, ""), "Y");
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
    EXPECT_EQ(CharsetLeft(), "utf8");
    EXPECT_EQ(TerminalMemory(), "UTF8 JOHN DOE\r\n");
}

TEST_F(CallerTerminalTest, NoAnswerWaitsTwoSecondsWhateverTheWallClockDoes)
{
    for (const double step : WallClockSteps) {
        SCOPED_TRACE(step);
        StartFreshCase();
        const double start = SteadySeconds();
        // The step is set up before the question so that it falls into the wait for the answer. A
        // deadline kept by the wall clock would then end early or late, which is why the time is
        // measured with the steady clock.
        StepWallClockAtNextWait(step);
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_NEAR(SteadySeconds() - start, 2, 0.1);
        EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    }
}

TEST_F(CallerTerminalTest, KeysTypedDuringTheQuestionAreKept)
{
    fake::TypeCallerBytes("s");
    // The "1" follows the first report directly: the report ends at its R, and what comes after is
    // a key again.
    fake::TypeCallerBytes("\x1b[5;1R1");
    // A UTF-8 character typed before the answer told that the terminal speaks UTF-8.
    fake::TypeCallerBytes("\xc3\xa9\x1b[5;2R\x1b[B");
    fake::PressLocalKey("v");
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
    // The local key is read first although it was pressed last; the caller's keys then follow in
    // the order they were typed.
    EXPECT_EQ(ReadKey(Run, ""), "V");
    EXPECT_EQ(ReadKey(Run, ""), "S");
    EXPECT_EQ(ReadKey(Run, ""), "1");
    // The bytes C3 A9 were kept undecoded until the answer showed UTF-8, and are now the single
    // code page 437 character 82 hex. Decoded any earlier, they would have been two keys.
    EXPECT_EQ(ReadKey(Run, ""), "\x82");
    // ESC [B is the cursor-down key, which ReadKey gives as "D" when its last argument is true. It
    // also starts like a report, but must not be swallowed as one.
    EXPECT_EQ(ReadKey(Run, "", true), "D");
}

TEST_F(CallerTerminalTest, PasteDuringTheQuestionEndsTheAsking)
{
    const double start = VisitNow(Run.Visit);
    // So many bytes ahead of the answer end the asking at once, and the line stays in code page
    // 437 although an answer follows.
    fake::TypeCallerBytes(std::string(5000, 'a'));
    fake::TypeCallerBytes(Answer(1));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_LT(VisitNow(Run.Visit) - start, 0.1);
    fake::TypeCallerBytes("\r");
    // The line read is cut at 255 characters, yet all 5000 are echoed, so none of the pasted keys
    // was lost during the question.
    EXPECT_EQ(ReadLine(Run, ""), std::string(255, 'A'));
    EXPECT_EQ(CountOf(Sent(), "A"), 5000);
}

TEST_F(CallerTerminalTest, SettingChoosesWithoutAsking)
{
    const struct
    {
        const char* setting;
        bool ansi;
        LineCharset charset;
        const char* left;
    } Cases[] = {
        {"utf8", true, LineCharset::Utf8, "utf8"},
        {"UTF-8", false, LineCharset::Utf8, "utf8"},
        {"cp437", true, LineCharset::Cp437, "cp437"},
        {"CP437", false, LineCharset::Cp437, "cp437"},
        // A plain-text caller is never asked (no escape character ever goes to them).
        {"auto", false, LineCharset::Cp437, "cp437"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.setting);
        StartFreshCase();
        fake::SetEnvironment("TANGLO_CHARSET1", std::string(c.setting));
        if (!c.ansi) {
            UsePlainColours(Run.Output);
        }
        // An answer is waiting although nothing was asked. It must not change the choice, and a
        // choice made by the setting is not written to the memory either.
        fake::TypeCallerBytes(Answer(1));
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_EQ(CurrentLineCharset(), c.charset);
        EXPECT_EQ(Sent(), "");
        // The spelling is made uniform on the way out: "UTF-8" is left as "utf8" and "CP437" as
        // "cp437".
        EXPECT_EQ(CharsetLeft(), c.left);
        EXPECT_EQ(TerminalMemory(), "(none)");
    }
}

TEST_F(CallerTerminalTest, SettingOfTheCallersPort)
{
    // The port number picks the variable, so port 2 follows TANGLO_CHARSET2 and the setting of
    // port 1 is neither used nor changed.
    Run.Visit.ComPort = 2;
    fake::SetEnvironment("TANGLO_CHARSET1", std::string("utf8"));
    fake::SetEnvironment("TANGLO_CHARSET2", std::string("cp437"));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(EnvironmentValue("TANGLO_CHARSET1"), "utf8");
}

TEST_F(CallerTerminalTest, LocalVisitHasNoCallersTerminal)
{
    UseLocalMode();
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(CharsetLeft(), "(unset)");
}

TEST_F(CallerTerminalTest, HangupDuringTheQuestionEndsTheVisit)
{
    // The signal is raised before the call, so the question must notice the lost carrier itself
    // and leave by the exception instead of waiting for an answer.
    fake::RaiseHangupSignal();
    EXPECT_THROW(ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit), CarrierDropped);
}

TEST_F(CallerTerminalTest, Utf8CallerReceivesEveryCharacterInUtf8)
{
    fake::TypeCallerBytes(Answer(1));
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    // Drops the question from the record, so that the next check sees only the coloured text.
    Sent();
    WriteColoured(Run.Output, Run.Visit, std::string(3, '\xcd') + "\xdb\xdf \x82" + "\x1a",
                  Colour::Yellow);
    EXPECT_EQ(Sent(), Esc("[1;33;40m") + "═══█▀ é\x1a");
    // Only the caller's bytes are converted. The local screen keeps the door's own code page 437
    // characters, one cell each, and the control character 1A hex passes unchanged to both.
    EXPECT_EQ(RowFrom(1, 1, 8), "\xcd\xcd\xcd\xdb\xdf \x82\x1a");
}

// The caller's terminal as an earlier visit left it in the memory.
void RememberTerminal(const char* word)
{
    // Another caller's line stands first, so the lookup has to go by name and a rewrite has to
    // leave that line as it was.
    fake::PutFile(TerminalMemoryPath, "CP437 MARY ROE\r\n" + std::string(word) + " JOHN DOE\r\n");
}

// Every change of a file from now on, by its path.
std::shared_ptr<std::vector<std::string>> WatchFileChanges()
{
    // The hook goes on adding to the list after this function has returned, so the list is shared
    // between the hook and the test.
    auto changed = std::make_shared<std::vector<std::string>>();
    fake::BeforeEachFileChange([changed](const std::string& path) { changed->push_back(path); });
    return changed;
}

// The line delivers the pieces one after the other, `pause` seconds apart.
void ArriveOneByOne(const std::vector<std::string>& pieces, double pause)
{
    // The first piece arrives at once. Five pieces one second apart end after 4 seconds and
    // fifteen pieces 0.2 apart after 2.8, so some answers are complete only after the two seconds
    // that a first question waits.
    double at = 0;
    for (const std::string& piece : pieces) {
        fake::TypeCallerBytesLater(at, piece);
        at += pause;
    }
}

TEST_F(CallerTerminalTest, CallerSeenBeforeGetsTheRememberedCodePageAtOnce)
{
    const struct
    {
        const char* remembered;
        LineCharset charset;
        const char* left;
    } Cases[] = {
        {"UTF8", LineCharset::Utf8, "utf8"},
        {"CP437", LineCharset::Cp437, "cp437"},
        {"NONE", LineCharset::Cp437, "cp437"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.remembered);
        const fake::FreshCase fresh([this] { SetUp(); });
        RememberTerminal(c.remembered);
        const auto changed = WatchFileChanges();
        const double start = SteadySeconds();
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        // No wait at all: the question still goes out, as it is, for the answer to check.
        EXPECT_EQ(SteadySeconds(), start);
        EXPECT_EQ(Sent(), Question + Cleared);
        EXPECT_EQ(CurrentLineCharset(), c.charset);
        EXPECT_EQ(CharsetLeft(), c.left);
        // Using a remembered word leaves the memory file alone; only the environment variable is
        // set.
        EXPECT_TRUE(changed->empty());
    }
}

TEST_F(CallerTerminalTest, LateAnswerIsTakenOutOfTheKeysWhereverTheLineSplitsIt)
{
    // The caller types "ab" around the answer of a UTF-8 terminal, remembered as code page 437.
    const struct
    {
        const char* split;
        std::vector<std::string> pieces;
        double pause;
    } Cases[] = {
        {"in one read", {"a\x1b[5;1R\x1b[5;2Rb\r"}, 0},
        {"keys in reads of their own", {"a", "\x1b[5;1R\x1b[5;2R", "b\r"}, 0},
        {"between the reports", {"a\x1b[5;1R", "\x1b[5;2Rb\r"}, 1},
        {"after an ESC", {"a\x1b", "[5;1R\x1b[5;2Rb\r"}, 1},
        {"after the ESC [", {"a\x1b[", "5;1R\x1b", "[5;2Rb\r"}, 1},
        {"within the numbers", {"a\x1b[5", ";", "1R\x1b[5;", "2", "Rb\r"}, 1},
        {"byte by byte",
         {"a", "\x1b", "[", "5", ";", "1", "R", "\x1b", "[", "5", ";", "2", "R", "b", "\r"},
         0.2},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.split);
        const fake::FreshCase fresh([this] { SetUp(); });
        RememberTerminal("CP437");
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        ArriveOneByOne(c.pieces, c.pause);
        // An ESC at the end of a read may be the start of a report, so it is held until the next
        // bytes decide. If it were passed on, the rest of the report would be typed into the line.
        EXPECT_EQ(ReadLine(Run, ""), "AB");
        EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
        EXPECT_EQ(CharsetLeft(), "utf8");
        EXPECT_EQ(TerminalMemory(), "CP437 MARY ROE\r\nUTF8 JOHN DOE\r\n");
    }
}

TEST_F(CallerTerminalTest, LateAnswerRedrawsTheScreenInTheOtherCodePage)
{
    const std::string clear(AnsiClearText);
    const std::string yellow = Esc("[1;33;40m");
    const struct
    {
        const char* terminal;
        const char* remembered;
        std::string answer;
        bool cleared; // the screen was cleared after the question
        const char* text;
        // How the text went out first, and how it goes again (nothing when its bytes are the
        // same in both code pages).
        std::string shown;
        // The text is sent again only if some character has other bytes in the other code page.
        // "AB" has none, so the charset and the memory change without a redraw.
        std::string again;
        const char* rememberedAfter;
    } Cases[] = {
        {"UTF-8 terminal remembered as code page 437", "CP437", Answer(1), true, "\xcd\x82",
         "\xcd\x82", clear + yellow + "\xe2\x95\x90\xc3\xa9", "UTF8"},
        {"code page 437 terminal remembered as UTF-8", "UTF8", Answer(2), true, "\xcd\x82",
         "\xe2\x95\x90\xc3\xa9", clear + yellow + "\xcd\x82", "CP437"},
        {"no clear since the question", "CP437", Answer(1), false, "\xcd\x82", "\xcd\x82",
         clear + yellow + "\xe2\x95\x90\xc3\xa9", "UTF8"},
        {"no character that differs", "CP437", Answer(1), true, "AB", "AB", "", "UTF8"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.terminal);
        const fake::FreshCase fresh([this] { SetUp(); });
        RememberTerminal(c.remembered);
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        // The redraw starts with one clear in either case, whether or not the door itself cleared
        // the screen after the question.
        if (c.cleared) {
            ClearScreen(Run.Output, Run.Visit);
        }
        WriteColoured(Run.Output, Run.Visit, c.text, Colour::Yellow);
        EXPECT_EQ(Sent(), Question + Cleared + (c.cleared ? std::string(AnsiClearText) : "") +
                              yellow + c.shown);
        fake::TypeCallerBytes(c.answer + "q");
        EXPECT_EQ(ReadKey(Run, ""), "Q");
        // The redraw goes out before the key is echoed, so the echo lands on the new screen.
        EXPECT_EQ(Sent(), c.again + "Q\r\n");
        EXPECT_EQ(TerminalMemory(),
                  "CP437 MARY ROE\r\n" + std::string(c.rememberedAfter) + " JOHN DOE\r\n");
    }
}

TEST_F(CallerTerminalTest, SameAnswerAsRememberedWritesNothing)
{
    for (const auto& [remembered, answer] :
         {std::pair{"UTF8", Answer(1)}, std::pair{"CP437", Answer(2)}}) {
        SCOPED_TRACE(remembered);
        const fake::FreshCase fresh([this] { SetUp(); });
        RememberTerminal(remembered);
        const auto changed = WatchFileChanges();
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        ClearScreen(Run.Output, Run.Visit);
        // CD hex is coded differently in the two code pages, so a needless redraw would show up in
        // the bytes checked below.
        WriteLine(Run, "\xcd");
        Sent();
        fake::TypeCallerBytes(answer + "q");
        EXPECT_EQ(ReadKey(Run, ""), "Q");
        EXPECT_EQ(Sent(), "Q\r\n");
        EXPECT_TRUE(changed->empty());
        // Once the answer is in, nothing more is kept of what is sent.
        WriteLine(Run, "more");
        EXPECT_EQ(SentTextKept(), "");
    }
}

TEST_F(CallerTerminalTest, RememberedUtf8WithoutAnswerFallsBackAtTheDeadline)
{
    RememberTerminal("UTF8");
    ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
    ClearScreen(Run.Output, Run.Visit);
    WriteLine(Run, "\xcd");
    Sent();
    const double start = VisitNow(Run.Visit);
    // The key wait wakes at the deadline, and the key comes right after it.
    fake::BeforeEachWait([this, start] {
        // The key is typed only once the fallback has happened, as an earlier key would end the
        // wait before the deadline. The hook then removes itself, so "q" comes once.
        if (VisitNow(Run.Visit) - start >= 2 && CurrentLineCharset() == LineCharset::Cp437) {
            fake::TypeCallerBytes("q");
            fake::BeforeEachWait({});
        }
    });
    EXPECT_EQ(ReadKey(Run, ""), "Q");
    EXPECT_NEAR(VisitNow(Run.Visit) - start, 2, 0.1);
    EXPECT_EQ(CurrentLineCharset(), LineCharset::Cp437);
    EXPECT_EQ(CharsetLeft(), "cp437");
    // The fallback clears the screen and sends the kept line again as the plain byte CD, then the
    // key is echoed.
    EXPECT_EQ(Sent(), std::string(AnsiClearText) + "\xcd\r\nQ\r\n");
    EXPECT_EQ(TerminalMemory(), "CP437 MARY ROE\r\nNONE JOHN DOE\r\n");
    // A code page 437 answer late after all is remembered; the line stays as it is.
    fake::TypeCallerBytes(Answer(2) + "v");
    EXPECT_EQ(ReadKey(Run, ""), "V");
    // The line already runs in code page 437, so this late answer brings no redraw and only turns
    // NONE into CP437 in the memory.
    EXPECT_EQ(Sent(), "V\r\n");
    EXPECT_EQ(TerminalMemory(), "CP437 MARY ROE\r\nCP437 JOHN DOE\r\n");
}

TEST_F(CallerTerminalTest, PurgeOfTheKeysTypedAheadKeepsTheAnswer)
{
    const struct
    {
        const char* split;
        std::vector<std::string> pieces;
    } Cases[] = {
        {"whole answer before the purge", {"zz\x1b[5;1R\x1b[5;2Rzz"}},
        {"cut by the purge", {"zz\x1b[5;1R\x1b[5", ";2R"}},
        {"cut after its ESC", {"zz\x1b[5;1R\x1b", "[5;2R"}},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.split);
        const fake::FreshCase fresh([this] { SetUp(); });
        RememberTerminal("CP437");
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        fake::TypeCallerBytes(c.pieces[0]);
        // Gives the first piece the chance to come in before the purge; the other pieces are typed
        // after it.
        WaitForInput(0, true);
        // The purge drops the typed "zz" but must keep the reports, even one that is cut short. If
        // "ESC [5" were thrown away, the ";2R" that follows would be read as keys and the answer
        // would be lost.
        PurgeCallerInput(Run.Ahead, Run.Visit);
        for (std::size_t n = 1; n < c.pieces.size(); ++n) {
            fake::TypeCallerBytes(c.pieces[n]);
        }
        fake::TypeCallerBytes("q");
        EXPECT_EQ(ReadKey(Run, ""), "Q");
        EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
    }
}

TEST_F(CallerTerminalTest, NameThatCannotBeRememberedIsAskedEveryVisit)
{
    // An empty name and one of 65 characters get no line in the memory. The question is still
    // asked and its answer used, but only for this visit.
    for (const std::string& name : {std::string(), std::string(65, 'N')}) {
        SCOPED_TRACE(name.size());
        const fake::FreshCase fresh([this] { SetUp(); });
        Run.Visit.CallerName = name;
        fake::TypeCallerBytes(Answer(1));
        ChooseCallerCharset(Run.Ahead, Run.Output, Run.Visit);
        EXPECT_EQ(CurrentLineCharset(), LineCharset::Utf8);
        EXPECT_EQ(TerminalMemory(), "(none)");
    }
}

} // namespace
