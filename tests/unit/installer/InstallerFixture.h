// The installer on the fake console: keys queued one by one, the run until it ends or the keys
// run out, the screen's rows and cells, and the files it leaves in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "installer/InstallerDialogue.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/crossing/NodeConfig.h"
#include "platform/fake/FakePlatform.h"

class InstallerFixture : public ::testing::Test
{
  protected:
    // Every test begins on a fresh platform.
    fake::FreshPlatform Platform;

    void SetUp() override
    {}

    // Each character is one key press ("\r" is Enter).
    static void PressKeys(std::string_view keys)
    {
        for (const char key : keys) {
            fake::PressLocalKey(std::string(1, key));
        }
    }

    // A line typed and ended with Enter.
    static void TypeLine(std::string_view text)
    {
        PressKeys(text);
        PressKeys("\r");
    }

    // Runs the installer to its end; the exit status. Every queued key must have been used.
    static int RunToEnd()
    {
        int status = -1;
        try {
            RunInstaller();
        } catch (const ProgramEnd& end) {
            status = end.ExitStatus;
        }
        EXPECT_EQ(ReadLocalKey(), "") << "keys left over";
        return status;
    }

    // Runs the installer until it waits for a key that is not queued.
    static void RunUntilKeysRunOut()
    {
        EXPECT_THROW(RunInstaller(), fake::InputExhausted);
    }

    static std::string Row(int row)
    {
        return ScreenRowText(LocalScreen(), row);
    }

    // The text of a row from column, as long as the expected text.
    static std::string TextAt(int row, int column, std::size_t length)
    {
        return Row(row).substr(static_cast<std::size_t>(column - 1), length);
    }

    static const Cell& CellAt(int row, int column)
    {
        return LocalScreen()
            .Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }

    static std::string FileText(std::string_view dosPath)
    {
        return fake::GetFile(dosPath).value_or("<missing>");
    }

    static bool HasFile(std::string_view dosPath)
    {
        return fake::GetFile(dosPath).has_value();
    }

    // The text blank-padded to the width of its field.
    static std::string Padded(std::string text, std::size_t width)
    {
        text.resize(width, ' ');
        return text;
    }
};
