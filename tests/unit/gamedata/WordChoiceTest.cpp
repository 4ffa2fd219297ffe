// The choice of a new word: each level's bounds accept the words at its ends and refuse those
// just outside them, a space is refused at any length, and the refusal stands where the
// dialogue asks.
#include "gamedata/WordChoice.h"

#include <string>

#include "gamedata/GameFixture.h"
#include "platform/fake/FakePlatform.h"

namespace {

using WordChoiceTest = GameFixture;

TEST_F(WordChoiceTest, EachLevelAcceptsItsLengthsAndRefusesOthers)
{
    struct Case
    {
        int Level;
        std::size_t Length;
        bool Refused;
    };
    const Case cases[] = {{1, 4, true},  {1, 5, false},  {1, 7, false},  {1, 8, true},
                          {2, 7, true},  {2, 8, false},  {2, 11, false}, {2, 12, true},
                          {3, 11, true}, {3, 12, false}, {3, 15, false}, {3, 16, true},
                          {0, 5, false}, {4, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.Level << ", length " << c.Length);
        const WordLengths& lengths = LevelWordLengths(c.Level);
        fake::TakeSentBytes();
        EXPECT_EQ(RefuseWord(Run, std::string(c.Length, 'A'), lengths, TextPlacement::AtCursor),
                  c.Refused);
        EXPECT_EQ(Sent(), c.Refused ? std::string(lengths.Refusal) : "");
    }
}

TEST_F(WordChoiceTest, SpaceIsRefusedWhereTheDialogueAsks)
{
    const WordLengths& lengths = LevelWordLengths(1);
    EXPECT_TRUE(RefuseWord(Run, "AB CD", lengths, TextPlacement::AtCursor));
    EXPECT_EQ(Sent(), "SINGLE WORDS ONLY...NO SPACES!");
    EXPECT_TRUE(RefuseWord(Run, "ABC DEFG", lengths, TextPlacement::Centred));
    EXPECT_EQ(Sent(), CenterText("SINGLE WORDS ONLY...NO SPACES!"));
}

} // namespace
