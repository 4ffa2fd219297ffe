// What the caller's terminal receives and the sysop's screen shows for each kind of write.
#include "door/terminal/CallerOutput.h"

#include <functional>
#include <string>

#include "door/Dialogue.h"
#include "door/DoorFixture.h"
#include "door/Pauses.h"
#include "platform/Failures.h"

namespace {

// Drives the door's output functions on a fake platform and checks both ends of a write: Sent()
// gives the bytes that went to the caller since it was last asked, while CellAt, RowFrom and
// LocalScreen give what the sysop sees. A colour code from a screen file changes the local screen
// at once, but its escape sequence waits in Run.Output.PendingColour until more output carries it
// to the caller. The plain or ANSI colour set has to be chosen before a write, as it decides
// whether escape sequences go out. Later tests show whole screen files and count lines up to the
// page pause.
class CallerOutputTest : public DoorFixture
{};

// A colour code of the screen files: attribute digit, then four values stored as code + 169.
std::string ColourCode(char attribute, int localFore, int localBack, int ansiFore, int ansiBack)
{
    std::string code(1, attribute);
    for (int value : {localFore, localBack, ansiFore, ansiBack}) {
        // The colours used here, 0 to 44, become bytes 169 to 213, so none can be taken for the
        // '@' that encloses a code in a screen file. For example 14, 0, 33, 40 are stored as 183,
        // 169, 202, 209.
        code += static_cast<char>(value + 169);
    }
    return code;
}

TEST_F(CallerOutputTest, SendsExactlyTheBytesOfEachWrite)
{
    const std::string reset = Esc("[1;37;40m");
    const struct
    {
        const char* name;
        bool plain;
        std::function<void(DoorRun&)> write;
        std::string bytes;
    } Cases[] = {
        {"plain set sends no escape", true,
         [](DoorRun& run) {
             WriteColoured(run.Output, run.Visit, "WARNING!", Colour::YellowOnBlue);
         },
         "WARNING!"},
        {"coloured background resets to bright white", false,
         [](DoorRun& run) { WriteColoured(run.Output, run.Visit, "WARNING!", Colour::WhiteOnRed); },
         Esc("[1;37;41m") + "WARNING!" + reset},
        {"colour holds into the next line", false,
         [](DoorRun& run) {
             // Yellow has a black background, so no reset follows the text and the next line goes
             // out in yellow without an escape sequence of its own. A colour with another
             // background is reset right after its text, as in the case before.
             WriteColoured(run.Output, run.Visit, "HEY!, That's Your Word!", Colour::Yellow);
             WriteLine(run, "CORRECT!!");
         },
         Esc("[1;33;40m") + "HEY!, That's Your Word!CORRECT!!\r\n"},
        {"cursor move with ANSI", false,
         [](DoorRun& run) { MoveCursor(run.Output, run.Visit, 19, 1); }, Esc("[19;1H")},
        {"cursor move without ANSI", true,
         [](DoorRun& run) { MoveCursor(run.Output, run.Visit, 19, 1); }, ""},
        {"prompt has no line end", false, [](DoorRun& run) { WritePrompt(run, "Name? "); },
         "Name? "},
        {"line and blank", false, [](DoorRun& run) { WriteLineAndBlank(run, "HI"); }, "HI\r\n\r\n"},
        {"clear screen with ANSI is a form feed, then erase and home", false,
         [](DoorRun& run) { ClearScreen(run.Output, run.Visit); }, "\x0c" + Esc("[2J") + Esc("[H")},
        {"clear screen without ANSI is a form feed alone", true,
         [](DoorRun& run) { ClearScreen(run.Output, run.Visit); }, "\x0c"},
        {"switch colour sends at once", false,
         [](DoorRun& run) { SwitchColour(run.Output, run.Visit, Colour::BrightWhite); }, reset},
        {"switch to a background colour has no reset", false,
         [](DoorRun& run) { SwitchColour(run.Output, run.Visit, Colour::WhiteOnBlue); },
         Esc("[1;37;44m")},
        {"cycle colour of step 3", false,
         [](DoorRun& run) {
             run.Output.CycleStep = 3;
             WriteCycleColour(run.Output, run.Visit, "X");
         },
         Esc("[1;35;40m") + "X"},
        {"cycle colour past step 6 starts again", false,
         [](DoorRun& run) {
             // The cycle has six colours, 37, 36, 35, 33, 32, 34, counted from step 1. Step 3 is
             // therefore 35, and step 7 is step 1 again, the bright white that the reset also
             // uses. The rainbow case runs through the same order: its seventh character is back
             // at 37.
             run.Output.CycleStep = 7;
             WriteCycleColour(run.Output, run.Visit, "X");
         },
         reset + "X"},
        {"rainbow gives each character its colour", false,
         [](DoorRun& run) { WriteRainbow(run.Output, run.Visit, "CORRECT!!"); },
         Esc("[1;37;40m") + "C" + Esc("[1;36;40m") + "O" + Esc("[1;35;40m") + "R" +
             Esc("[1;33;40m") + "R" + Esc("[1;32;40m") + "E" + Esc("[1;34;40m") + "C" +
             Esc("[1;37;40m") + "T" + Esc("[1;36;40m") + "!" + Esc("[1;35;40m") + "!"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        // The set is chosen anew for each case, because the cases share one run and the one before
        // may have left the other set.
        if (c.plain) {
            UsePlainColours(Run.Output);
        } else {
            UseAnsiColours(Run.Output);
        }
        c.write(Run);
        EXPECT_EQ(Sent(), c.bytes);
        // These writes hold nothing back. A colour still pending here would turn up in the bytes
        // of the next case.
        EXPECT_EQ(Run.Output.PendingColour, "");
    }
}

// The plain set drops the colour on the sysop's screen too: yellow on blue is shown as 7 on 0,
// just as the caller gets the bare text.
TEST_F(CallerOutputTest, PlainSetShowsWhiteOnBlackLocally)
{
    UsePlainColours(Run.Output);
    WriteColoured(Run.Output, Run.Visit, "WARNING!", Colour::YellowOnBlue);
    EXPECT_EQ(RowFrom(1, 1, 8), "WARNING!");
    EXPECT_EQ(CellAt(1, 1).Fore, 7);
    EXPECT_EQ(CellAt(1, 1).Back, 0);
}

TEST_F(CallerOutputTest, AnsiSetShowsItsLocalColours)
{
    WriteColoured(Run.Output, Run.Visit, "A", Colour::GreyOnRed);
    WriteColoured(Run.Output, Run.Visit, "B", Colour::Cyan);
    EXPECT_EQ(CellAt(1, 1).Fore, 0);
    EXPECT_EQ(CellAt(1, 1).Back, 4);
    EXPECT_EQ(CellAt(1, 2).Fore, 3);
    EXPECT_EQ(CellAt(1, 2).Back, 0);
    // After a background colour the local screen is back at bright white on black.
    EXPECT_EQ(LocalScreen().Fore, 3);
    // Cyan on black stayed in force as 3 on 0. A green background ends with its own text, so the
    // local screen goes to 15 on 0, matching the reset bytes that a caller with ANSI receives.
    WriteColoured(Run.Output, Run.Visit, "C", Colour::YellowOnGreen);
    EXPECT_EQ(LocalScreen().Fore, 15);
    EXPECT_EQ(LocalScreen().Back, 0);
}

TEST_F(CallerOutputTest, LocalModeSendsNothing)
{
    // Local mode must be on before the first write. The four calls after it cover coloured text, a
    // plain line, a cursor move and a clear, each of which would otherwise send bytes.
    UseLocalMode();
    WriteColoured(Run.Output, Run.Visit, "WARNING!", Colour::WhiteOnRed);
    WriteLine(Run, "HELLO");
    MoveCursor(Run.Output, Run.Visit, 5, 5);
    ClearScreen(Run.Output, Run.Visit);
    EXPECT_EQ(Sent(), "");
}

// The count is what the page pause goes by. A prompt leaves the cursor on its own line, so it uses
// up no line of the page.
TEST_F(CallerOutputTest, LinesAreCountedButPromptsAreNot)
{
    WriteLine(Run, "ONE");
    WriteLine(Run, "TWO");
    WritePrompt(Run, "Choice? ");
    EXPECT_EQ(Run.Output.LinesOnPage, 2);
}

TEST_F(CallerOutputTest, CentresInSeventyNineColumns)
{
    const struct
    {
        std::size_t length;
        // The blanks are (79 - length) / 2 with a half rounded to the even number: length 10 gives
        // 34.5 and so 34, length 12 gives 33.5 and also 34, length 0 gives 39.5 and so 40.
        // Rounding down or up throughout would fail one of these.
        std::size_t blanks;
    } Cases[] = {{10, 34}, {12, 34}, {0, 40}, {1, 39}, {78, 0}, {77, 1}, {79, 0}, {80, 0}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'X');
        EXPECT_EQ(CenterText(text), std::string(c.blanks, ' ') + text);
    }
    // From 78 characters on no blanks are added, and a text wider than the screen comes back
    // whole, not cut.
    const std::string longer(90, 'X');
    EXPECT_EQ(CenterText(longer), longer);
}

TEST_F(CallerOutputTest, ColourCodeSetsBothColours)
{
    // The local colours change at once, while the caller's escape sequence only waits in
    // PendingColour, so nothing has been sent yet.
    ApplyColourCode(Run.Output, ColourCode('2', 14, 1, 33, 44));
    EXPECT_EQ(Run.Output.PendingColour, Esc("[1;33;44m"));
    EXPECT_EQ(LocalScreen().Fore, 14);
    EXPECT_EQ(LocalScreen().Back, 1);
    EXPECT_EQ(Sent(), "");

    const struct
    {
        char attribute;
        // The number sent is the attribute digit less one and not below 0: '2' gives 1 and '6'
        // gives 5, while '0' and a character that is no digit give 0.
        const char* number;
    } Attributes[] = {{'1', "0"}, {'2', "1"}, {'0', "0"}, {'X', "0"}, {'6', "5"}};
    for (const auto& a : Attributes) {
        SCOPED_TRACE(a.attribute);
        ApplyColourCode(Run.Output, ColourCode(a.attribute, 7, 0, 37, 40));
        EXPECT_EQ(Run.Output.PendingColour, Esc("[") + a.number + ";37;40m");
    }
}

TEST_F(CallerOutputTest, NoChangeCodeLeavesEverything)
{
    ApplyColourCode(Run.Output, ColourCode('2', 12, 0, 31, 40));
    // Five carets have the length of a real code but mean no change, so the pending sequence and
    // the local colour set by the code before them both stay.
    ApplyColourCode(Run.Output, "^^^^^");
    EXPECT_EQ(Run.Output.PendingColour, Esc("[1;31;40m"));
    EXPECT_EQ(LocalScreen().Fore, 12);
}

TEST_F(CallerOutputTest, ScreenFileLinesWithColourCodes)
{
    const std::string yellow = ColourCode('2', 14, 0, 33, 40);
    const std::string red = ColourCode('2', 12, 0, 31, 40);
    const struct
    {
        const char* name;
        std::string line;
        std::string bytes;
    } Cases[] = {
        {"a code alone", "@" + yellow + "@", Esc("[1;33;40m") + "\r\n"},
        {"text before and after", "AB@" + yellow + "@CD", "AB" + Esc("[1;33;40m") + "CD\r\n"},
        {"no-change code", "A@^^^^^@B", "AB\r\n"},
        {"back-to-back codes: the second is text", "@" + yellow + "@@" + red + "@X",
         Esc("[1;33;40m") + "@" + red + "@X\r\n"},
        {"an @ without its partner", "MAIL@HOME", "MAIL@HOME\r\n"},
        {"version mark", "TANGLO V#### (C)", "TANGLO v8.20 (C)\r\n"},
        {"only the first version mark", "V####V####", "v8.20V####\r\n"},
    };
    // The cases run on without a fresh start, so the no-change case also shows that the colours of
    // earlier cases were sent and are not still pending.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        fake::PutFile("C:\\GAME\\TANGLO.TGR", c.line + "\r\n");
        ShowScreenFile(Run, "TANGLO.TGR");
        EXPECT_EQ(Sent(), c.bytes);
        EXPECT_EQ(Run.ListingMode, Listing::Nonstop);
    }
}

TEST_F(CallerOutputTest, ShortVersionTextKeepsTheLineLength)
{
    // The version text is laid over the mark from its first character. The two characters of "v9"
    // replace "V#" and the other three stay, so what follows on the line keeps its column.
    Run.Visit.VersionText = "v9";
    fake::PutFile("C:\\GAME\\TANGLO.TGR", "[V####]\r\n");
    ShowScreenFile(Run, "TANGLO.TGR");
    EXPECT_EQ(Sent(), "[v9###]\r\n");
}

TEST_F(CallerOutputTest, PlainSetShowsCodesAsTextAndPauses)
{
    UsePlainColours(Run.Output);
    const std::string code = ColourCode('2', 14, 0, 33, 40);
    std::string file;
    for (int i = 1; i <= 23; ++i) {
        file += "@" + code + "@L" + std::to_string(i) + " V####\r\n";
    }
    fake::PutFile("C:\\GAME\\TANGLO.TNG", file);
    fake::TypeCallerBytes("\r");
    ShowScreenFile(Run, "TANGLO.TNG");
    const std::string sent = Sent();
    EXPECT_NE(sent.find("@" + code + "@L1 v8.20\r\n"), std::string::npos);
    // With the plain set the colour codes go out as ordinary text between their '@' signs, but the
    // version mark is still replaced.
    EXPECT_EQ(sent.find('\x1b'), std::string::npos);
    // The pause comes after the 22nd line of a 24-line screen.
    const auto pause = sent.find("More: [");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_LT(sent.find("L22 "), pause);
    EXPECT_GT(sent.find("L23 "), pause);
}

TEST_F(CallerOutputTest, MissingScreenFileIsARunTimeError)
{
    try {
        ShowScreenFile(Run, "TANGLO.MGR");
        FAIL() << "no error";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.Number, 53);
    }
}

TEST_F(CallerOutputTest, ScreenFileNamesThatLeaveTheGameDirectoryNameNoFile)
{
    // A file beside the game directory, one at the root of its drive and one on another drive,
    // which a name that climbs out or names a drive would reach.
    for (const char* path : {"C:\\SECRET.TXT", "C:\\GAME\\SECRET.TXT", "D:\\SECRET.TXT"}) {
        fake::PutFile(path, "SECRET\r\n");
    }
    // A file below TANGLO.TX makes that a directory to climb out of: from there two steps up lead
    // to C:\SECRET.TXT and one step up to C:\GAME\SECRET.TXT, both of which exist. The error must
    // therefore come from the form of the name, not from a missing file.
    fake::PutFile("C:\\GAME\\TANGLO.TX\\PLACE", "");
    for (const char* name :
         {"TANGLO.TX\\..\\..\\SECRET.TXT", "TANGLO.TX/../../SECRET.TXT",
          "TANGLO.T\\..\\..\\SECRET.TXT", "TANGLO.TX\\..\\SECRET.TXT", "\\SECRET.TXT",
          "..\\SECRET.TXT", "D:SECRET.TXT", "D:\\SECRET.TXT", "C:SECRET.TXT", "..", "."}) {
        SCOPED_TRACE(name);
        try {
            ShowScreenFile(Run, name);
            // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "a screen was shown";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, 53);
        }
        // The error has to come before any output, so not even part of a file reaches the caller.
        EXPECT_EQ(Sent(), "");
    }
}

// The pause comes two lines before the screen length for a caller and three in local mode: 24
// gives 22 and 21. A length of 2 leaves no lines and, like 0 or a text that is no number, turns
// the pause off.
TEST_F(CallerOutputTest, PagePauseComesAtTheScreenLength)
{
    const struct
    {
        const char* screenLength;
        bool localMode;
        int pauseAfter; // 0: never
    } Cases[] = {{"24", false, 22}, {"25", false, 23}, {"0", false, 0},
                 {"2", false, 0},   {"X", false, 0},   {"24", true, 21}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.screenLength) + (c.localMode ? " local" : " remote"));
        StartFreshCase();
        Run.Visit.Drop.ScreenLength = c.screenLength;
        Run.Visit.LocalMode = c.localMode;
        // The pause is answered from the local keyboard, which works in both modes. The keys must
        // be waiting before the lines are written, since the pause happens inside WriteLine.
        for (int i = 0; i < 3; ++i) {
            fake::PressLocalKey("\r");
        }
        int pausedAfter = 0;
        for (int line = 1; line <= 60 && pausedAfter == 0; ++line) {
            WriteLine(Run, "LINE");
            // A written line raises the count, so a count of 0 after WriteLine means that the
            // pause came and started a new page. The limit of 60 lines ends the cases that have no
            // pause.
            if (Run.Output.LinesOnPage == 0) {
                pausedAfter = line;
            }
        }
        EXPECT_EQ(pausedAfter, c.pauseAfter);
    }
}

} // namespace
