// The files that carry a run from one program to the next: each written as its readers expect
// it, to the byte, and read back as it was written; a visit file that cannot be read whole is
// a run-time error.
#include "platform/crossing/CrossingFiles.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Failures.h"
#include "platform/FileWrites.h"
#include "platform/fake/FakePlatform.h"

namespace {

class CrossingFilesTest : public ::testing::Test
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;
};

TEST_F(CrossingFilesTest, StartFileSaysHowTheProgramWasStarted)
{
    // The second pass writes over the file of the first, so the exact comparison also shows that
    // nothing of the old text remains.
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning);
        WriteStartFile("C:\\GAME\\", returning, "_TANGLO.C02 C:\\BBS\\DOOR.SYS");
        EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.POS"),
                  std::string(returning ? "1" : "0") + "\r\n_TANGLO.C02 C:\\BBS\\DOOR.SYS\r\n");
        EXPECT_EQ(fake::LifeOfLastWrite("C:\\GAME\\_TANGLO.POS"), FileLife::OneVisit);
        const StartValues start = ReadStartFile("C:\\GAME\\");
        EXPECT_EQ(start.IsReturning, returning);
        // The parameter holds a space and must come back as the whole line, not just its first
        // word.
        EXPECT_EQ(start.StartParam, "_TANGLO.C02 C:\\BBS\\DOOR.SYS");
    }
}

TEST_F(CrossingFilesTest, VisitFileReadsBackAsWritten)
{
    const struct
    {
        double EndTime;
        std::int32_t Score;
        // Numbers are written with a space after them and, unless negative, one before: 25 becomes
        // " 25 " while -3 becomes "-3 ". The lowest score is spelled as a subtraction because
        // 2147483648 does not fit in an int.
        const char* EndLine;
        const char* ScoreLine;
    } Cases[] = {{45000.25, 25, " 45000.25 ", " 25 "},
                 {88000, -3, " 88000 ", "-3 "},
                 {1234.567, 2147483647, " 1234.567 ", " 2147483647 "},
                 {0, -2147483647 - 1, " 0 ", "-2147483648 "}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.EndLine);
        WriteVisitFile("C:\\GAME\\", {"_TANGLO.C01", c.EndTime, 3, c.Score, 4, "DOE, JOHN", "NG"});
        // The file has ten lines, the second of them empty. The comma in the name stands without
        // quotes, so the name must be read as a whole line and not split there.
        EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.TMP"),
                  std::string("_TANGLO.C01\r\n\r\n") + c.EndLine + "\r\n 3 \r\n" + c.ScoreLine +
                      "\r\n 4 \r\nDOE, JOHN\r\n 0 \r\nNG\r\n 0 \r\n");
        const HandedOverVisit visit = ReadVisitFile("C:\\GAME\\");
        EXPECT_EQ(visit.StartParam, "_TANGLO.C01");
        EXPECT_DOUBLE_EQ(visit.VisitEndTime, c.EndTime);
        EXPECT_EQ(visit.FoundRecord, 3);
        EXPECT_EQ(visit.Score, c.Score);
        EXPECT_EQ(visit.RecordNumber, 4);
        EXPECT_EQ(visit.PlayerName, "DOE, JOHN");
        EXPECT_EQ(visit.GraphicsMode, "NG");
    }
}

TEST_F(CrossingFilesTest, VisitFileThatCannotBeReadWholeIsARunTimeError)
{
    const struct
    {
        const char* Name;
        std::optional<std::string> File;
        // Error 53 stands for a missing file, 62 for reading past the end, as here with nine of
        // the ten lines, and 6 for overflow: 2147483648 is one more than a 32-bit score can hold.
        int Number;
    } Cases[] = {
        {"no file", std::nullopt, 53},
        {"last line missing",
         "_TANGLO.C01\r\n\r\n 45000 \r\n 3 \r\n 25 \r\n 3 \r\nJOHN\r\n 0 \r\nGR\r\n", 62},
        {"score past its record",
         "_TANGLO.C01\r\n\r\n 45000 \r\n 3 \r\n 2147483648 \r\n 3 \r\nJOHN\r\n"
         " 0 \r\nGR\r\n 0 \r\n",
         6},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // A visit file left by the case before would otherwise still be there to read.
        fake::ResetPlatform();
        if (c.File) {
            fake::PutFile("C:\\GAME\\_TANGLO.TMP", *c.File);
        }
        try {
            ReadVisitFile("C:\\GAME\\");
            // Reached only when the read did not throw; without it a file accepted by mistake
            // would pass the test unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.Number, c.Number);
        }
    }
}

TEST_F(CrossingFilesTest, VersionFileIsWrittenOnlyWhenItChanges)
{
    WriteVersionFile("C:\\GAME\\", "v8.20");
    EXPECT_EQ(fake::GetFile("C:\\GAME\\_TANGLO.VER"), "v8.20\r\n");
    EXPECT_EQ(ReadVersionFile("C:\\GAME\\"), "v8.20");
    // From here a write fails with error 70. The same version passes because no write is tried,
    // while v8.21 differs from the file and so runs into the error.
    fake::FailWritesWith(70);
    WriteVersionFile("C:\\GAME\\", "v8.20");
    EXPECT_THROW(WriteVersionFile("C:\\GAME\\", "v8.21"), RunTimeError);
}

} // namespace
