// The installer's background, frame and shadow on the local screen.
#include "installer/InstallerScreen.h"

#include <string>

#include <gtest/gtest.h>

#include "InstallerFixture.h"

namespace {

class InstallerScreenTest : public InstallerFixture
{};

TEST_F(InstallerScreenTest, BackgroundTitlePatternAndQuitRow)
{
    RunUntilKeysRunOut(); // at the main menu

    EXPECT_EQ(Row(1), Padded(" >>>           Tanglo - Single/Multi Node Installation Program"
                             "            <<< ",
                             80));
    EXPECT_EQ(CellAt(1, 2), (Cell{'>', 14, 1}));
    EXPECT_EQ(CellAt(1, 80), (Cell{' ', 14, 1}));

    std::string even;
    for (int i = 0; i < 11; ++i) {
        even += "BRINCO ";
    }
    even += "BRI";
    std::string odd = "NCO ";
    for (int i = 0; i < 10; ++i) {
        odd += "BRINCO ";
    }
    odd += "BRINCO";
    EXPECT_EQ(Row(2), even);
    EXPECT_EQ(Row(3), odd);
    EXPECT_EQ(Row(24), even);
    EXPECT_EQ(Row(23), odd);
    EXPECT_EQ(CellAt(2, 1), (Cell{'B', 7, 1}));
    EXPECT_EQ(CellAt(24, 80), (Cell{'I', 7, 1}));

    EXPECT_EQ(Row(25), Padded("[Q]=Quit", 80));
    EXPECT_EQ(CellAt(25, 1), (Cell{'[', 14, 1}));
    EXPECT_EQ(CellAt(25, 9), (Cell{' ', 14, 1}));
}

TEST_F(InstallerScreenTest, FrameAndShadow)
{
    RunUntilKeysRunOut();

    EXPECT_EQ(TextAt(7, 14, 52), "\xD5" + std::string(50, '\xCD') + "\xB8");
    for (int row = 8; row <= 16; ++row) {
        EXPECT_EQ(CellAt(row, 14), (Cell{0xB3, 14, 1})) << row;
        EXPECT_EQ(CellAt(row, 65), (Cell{0xB3, 14, 1})) << row;
    }
    EXPECT_EQ(CellAt(9, 40), (Cell{' ', 14, 1}));
    EXPECT_EQ(TextAt(17, 14, 52), "\xD4" + std::string(50, '\xCD') + "\xBE");
    EXPECT_EQ(CellAt(17, 14).Fore, 14);

    // The shadow keeps the pattern's characters in dark grey on black.
    EXPECT_EQ(CellAt(8, 66), (Cell{'I', 8, 0}));
    EXPECT_EQ(CellAt(8, 67), (Cell{'N', 8, 0}));
    EXPECT_EQ(CellAt(9, 66), (Cell{'O', 8, 0}));
    EXPECT_EQ(CellAt(9, 67), (Cell{' ', 8, 0}));
    EXPECT_EQ(CellAt(16, 67), (Cell{'N', 8, 0}));
    EXPECT_EQ(CellAt(17, 66), (Cell{' ', 8, 0}));
    EXPECT_EQ(CellAt(17, 67), (Cell{' ', 8, 0}));
    EXPECT_EQ(CellAt(18, 15), (Cell{'B', 8, 0}));
    EXPECT_EQ(CellAt(18, 67), (Cell{'N', 8, 0}));
    // Beyond the shadow the pattern stays grey on blue.
    EXPECT_EQ(CellAt(18, 14), (Cell{' ', 7, 1}));
    EXPECT_EQ(CellAt(18, 68), (Cell{'C', 7, 1}));
    EXPECT_EQ(CellAt(8, 68), (Cell{'C', 7, 1}));
    EXPECT_EQ(CellAt(19, 15), (Cell{'N', 7, 1}));

    EXPECT_EQ(TextAt(8, 18, 44), "Thank You for Choosing BRINCO On-Line Doors!");
    EXPECT_EQ(CellAt(8, 18).Fore, 15);
    // Before any BBS type is chosen the bottom edge carries no node label.
    EXPECT_EQ(CellAt(17, 57), (Cell{0xCD, 14, 1}));
}

TEST_F(InstallerScreenTest, SysopFunctionKeysAreIgnored)
{
    fake::PressSysopKey(SysopKey::ForceOff);
    fake::PressSysopKey(SysopKey::AddMinute);
    RunUntilKeysRunOut(); // the installer waits on at the main menu
    EXPECT_EQ(TextAt(8, 18, 44), "Thank You for Choosing BRINCO On-Line Doors!");
}

} // namespace
