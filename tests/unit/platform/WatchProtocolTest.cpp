/*
 * Checks the text forms that carry watch messages, screens, session details, sysop keys and a
 * handed-over watch, and the rules for who may watch. The round-trip tests encode a value, decode
 * the result and compare it with the original. Malformed input must then come back as no value, a
 * blank screen or no key, depending on the decoder. The tests share no state and can run in any
 * order.
 */
#include "platform/WatchProtocol.h"

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(WatchProtocol, SocketNamesAreTheNodesInTwoDigits)
{
    EXPECT_EQ(WatchSocketName(1), "_TANGLO.W01");
    EXPECT_EQ(WatchSocketName(42), "_TANGLO.W42");
    EXPECT_EQ(WatchSocketName(99), "_TANGLO.W99");
}

TEST(WatchProtocol, MessagesGoAndComeBackWhole)
{
    // The texts cover a long screen, tabs, an empty text and raw bytes. The s suffix on the last
    // one keeps its leading zero byte, where a plain literal would give an empty string.
    const WatchMessage Cases[] = {
        {WatchMessageKind::Screen, std::string(8006, 'A')},
        {WatchMessageKind::Details, "1\tJOHN DOE\tTANGLO-M.OVL\t59\t2027-01-04 12:03"},
        {WatchMessageKind::End, "hang-up signal (SIGHUP)"},
        {WatchMessageKind::Refused, "too many watchers"},
        {WatchMessageKind::Key, "\x41"},
        {WatchMessageKind::End, ""},
        {WatchMessageKind::Screen, "\0\xff"s},
    };
    for (const WatchMessage& message : Cases) {
        SCOPED_TRACE(message.Text.substr(0, 20));
        EXPECT_EQ(DecodeWatchMessage(EncodeWatchMessage(message)), message);
    }
}

TEST(WatchProtocol, ScreenFramesCarryTheCellsTheCursorAndTheWindow)
{
    // The window is narrower than the screen, the colours are set and the cursor is hidden, so a
    // field that the frame dropped would come back with another value.
    ScreenModel screen;
    SetScreenWindow(screen, 1, 23);
    screen.Fore = Yellow;
    screen.Back = Blue;
    WriteToScreen(screen, "JOHN DOE \xdb");
    screen.CursorVisible = false;
    const ScreenModel back = ScreenFromFrame(ScreenFrameText(screen));
    EXPECT_EQ(back.Cells, screen.Cells);
    // Cells count from 0 but the cursor counts from 1. The ten characters fill columns 0 to 9 of
    // the first row, so the last one is at Cells[0][9] and the cursor stands at row 1, column 11.
    EXPECT_EQ(back.Cells[0][9], (Cell{0xdb, Yellow, Blue}));
    EXPECT_EQ(std::pair(back.CursorRow, back.CursorColumn), std::pair(1, 11));
    EXPECT_FALSE(back.CursorVisible);
    EXPECT_EQ(std::pair(back.WindowTop, back.WindowBottom), std::pair(1, 23));
    EXPECT_EQ(back.Status, StatusSummary{});
    // What the status rows say, a name of any bytes among it.
    ScreenModel barred = screen;
    // A newline also ends the first line of a frame, so this name comes back whole only if its own
    // newline is not taken for the end of a line.
    SetScreenStatus(barred, "JO\nHN \xdb", "-3", "Local");
    EXPECT_EQ(ScreenFromFrame(ScreenFrameText(barred)).Status,
              (StatusSummary{24, "JO\nHN \xdb", "-3", "Local"}));

    // A frame of another form is a blank screen with the whole screen as its window.
    const std::string text = ScreenFrameText(screen);
    // Two of these frames keep the first line but change the window: 24 23 has its top below its
    // bottom, and 0 25 starts before row 1. The last one ends in a further newline after its
    // status line, which costs the whole frame and not just the status.
    for (const std::string& bad :
         {""s, text.substr(0, text.find('\n')), text + "x", text.substr(1),
          text.substr(0, text.find('\n')) + "\n24 23", text.substr(0, text.find('\n')) + "\n0 25",
          text + "\n24 4A\n"}) {
        const ScreenModel blank = ScreenFromFrame(bad);
        EXPECT_EQ(std::pair(blank.WindowTop, blank.WindowBottom), std::pair(1, 25));
    }
    // With its first byte gone the frame must not come back shifted by one: the cells are those of
    // a new ScreenModel.
    EXPECT_EQ(ScreenFromFrame(text.substr(1)).Cells, ScreenModel().Cells);
    // A status line of another form leaves the screen without what its status rows say.
    for (const std::string& status : {"24 4A 3 "s, "23 4A 33 4A"s, "26 4A 33 4A"s, "24 4A 33"s}) {
        SCOPED_TRACE(status);
        // The screen was given no status, so the appended line is the only one the frame has. Row
        // 23 lies inside the window, and row 26 lies below the 25 rows of the screen.
        const ScreenModel unbarred = ScreenFromFrame(text + "\n" + status);
        EXPECT_EQ(unbarred.Cells, screen.Cells);
        EXPECT_EQ(unbarred.Status, StatusSummary{});
    }
}

TEST(WatchProtocol, PacketsOfNoKnownKindAreNoMessage)
{
    // The s suffix matters for the packet that begins with a zero byte: without it the literal
    // would be empty and repeat the first case.
    for (const std::string& packet : {""s, "X"s, "s"s, "\0S"s, "kA"s}) {
        SCOPED_TRACE(packet);
        EXPECT_FALSE(DecodeWatchMessage(packet));
    }
}

TEST(WatchProtocol, OnlyTheSysopKeysTravel)
{
    for (const SysopKey key : {SysopKey::AddMinute, SysopKey::SubtractMinute, SysopKey::ForceOff}) {
        EXPECT_EQ(WatchedSysopKey(*DecodeWatchMessage(EncodeWatchMessage(WatchKeyMessage(key)))),
                  key);
    }
    // Scan codes 65, 66 and 68 are F7, F8 and F10; anything else that comes is no key.
    const struct
    {
        // The kind and the length count as well as the byte: D in a Key message is ForceOff, but
        // DD, or D in a Screen message, is no key.
        WatchMessage message;
        SysopKey key;
    } Cases[] = {
        {{WatchMessageKind::Key, "A"}, SysopKey::AddMinute},
        {{WatchMessageKind::Key, "B"}, SysopKey::SubtractMinute},
        {{WatchMessageKind::Key, "D"}, SysopKey::ForceOff},
        {{WatchMessageKind::Key, "DD"}, SysopKey::None},
        {{WatchMessageKind::Key, ""}, SysopKey::None},
        {{WatchMessageKind::Key, "\x3b"}, SysopKey::None},
        {{WatchMessageKind::Screen, "D"}, SysopKey::None},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.message.Text);
        EXPECT_EQ(WatchedSysopKey(c.message), c.key);
    }
}

TEST(WatchProtocol, DetailsGoAndComeBack)
{
    const WatchDetails details{7, "MARY SMITH", "TANGLO-S.OVL", -2, "2027-01-04 23:59"};
    EXPECT_EQ(WatchDetailsFromText(WatchDetailsText(details)), details);
    // Empty fields must keep their place between the tabs, or the fields after the missing name
    // would move up by one.
    const WatchDetails unnamed{99, "", "TANGLO-M.OVL", 160, ""};
    EXPECT_EQ(WatchDetailsFromText(WatchDetailsText(unnamed)), unnamed);
}

TEST(WatchProtocol, MalformedDetailsAreNone)
{
    // Five fields are needed, so four or six are refused. The node must be a number from 1 to 99,
    // which rules out x, 0 and 100, and a space inside 5 9 spoils that number.
    for (const std::string& text :
         {""s, "1\tJOHN\tTANGLO-M.OVL\t59"s, "1\tJOHN\tTANGLO-M.OVL\t59\tx\ty"s,
          "x\tJOHN\tTANGLO-M.OVL\t59\tx"s, "0\tJOHN\tTANGLO-M.OVL\t59\tx"s,
          "100\tJOHN\tTANGLO-M.OVL\t59\tx"s, "1\tJOHN\tTANGLO-M.OVL\t5 9\tx"s}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WatchDetailsFromText(text));
    }
}

TEST(WatchProtocol, WhoMayWatch)
{
    // Door also appears among the groups of some peers, to show that a group numbered 1000 gives
    // no right that belongs to user 1000.
    constexpr unsigned Door = 1000;
    constexpr unsigned Group = 1500;
    const struct
    {
        const char* name;
        PeerCredentials peer;
        // Without a value no watch group is named, and membership in a group then lets nobody in.
        std::optional<unsigned> group;
        bool allowed;
    } Cases[] = {
        {"the door's user", {Door, Door, {}}, std::nullopt, true},
        {"the superuser", {0, 0, {}}, std::nullopt, true},
        {"another user", {1001, 1001, {Door}}, std::nullopt, false},
        {"another user, group named", {1001, 1001, {}}, Group, false},
        {"the group as primary group", {1001, Group, {}}, Group, true},
        {"the group among its groups", {1001, 1001, {20, Group}}, Group, true},
        {"the door's group is no watch group", {1001, Door, {Door}}, Group, false},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeerMayWatch(c.peer, Door, c.group), c.allowed);
    }
}

TEST(WatchProtocol, WatchGroupByNumberOrName)
{
    // The names bbs and bbsx share a beginning, so a lookup must compare the whole name: bb finds
    // nothing. The entry broken has no number, and the last line has no newline but still counts.
    const std::string groups = "root:x:0:\nbbs:x:1500:sysop,jane\nbbsx:x:1600:\nbroken:x:\n"
                               "nogroup:x:65534:";
    const struct
    {
        const char* setting;
        std::optional<unsigned> group;
    } Cases[] = {
        {"", std::nullopt},      {"1500", 1500u},          {"0", 0u},
        {"bbs", 1500u},          {"bbsx", 1600u},          {"nogroup", 65534u},
        {"bb", std::nullopt},    {"broken", std::nullopt}, {"-5", std::nullopt},
        {"staff", std::nullopt}, {"x", std::nullopt},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(WatchGroupId(c.setting, groups), c.group);
    }
}

TEST(WatchProtocol, HandedWatchGoesAndComesBack)
{
    // The second number of the first case does not fit in 32 bits. The list at the end may be
    // empty or hold several numbers.
    const HandedWatch Cases[] = {
        {5, 123456789012ULL, 1767528000, {}},
        {3, 1, 0, {7, 8, 12}},
    };
    for (const HandedWatch& watch : Cases) {
        EXPECT_EQ(HandedWatchFromText(HandedWatchText(watch)), watch);
    }
    // Three numbers must come before the list, one space apart. A negative number is refused both
    // at the front and in the list.
    for (const std::string& text : {""s, "5 1"s, "5 1 x"s, "-1 1 1"s, "5 1 1 -3"s, "5  1 1"s}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(HandedWatchFromText(text));
    }
}

} // namespace
