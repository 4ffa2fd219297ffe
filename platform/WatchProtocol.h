// What a running node and a sysop's TANGLO /W say to each other over the node's watch socket,
// and who may watch: the messages, the node's details for the list, and the peer check.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/ScreenModel.h"

// The watch socket of a node in the game directory: _TANGLO.W01 to _TANGLO.W99.
std::string WatchSocketName(int node);

// Each message is one packet of the socket: its kind, then its text.
enum class WatchMessageKind : char
{
    Screen = 'S',  // to the watcher: the whole screen (ScreenFrameText)
    Details = 'D', // to the watcher: the node's details (WatchDetailsText)
    End = 'E',     // to the watcher: the visit ended, and how
    Refused = 'R', // to the watcher: it may not watch, and why
    Key = 'K'      // to the node: a sysop key (F7, F8 or F10) as its scan code
};

struct WatchMessage
{
    WatchMessageKind Kind = WatchMessageKind::Screen;
    std::string Text;
    bool operator==(const WatchMessage&) const = default;
};

std::string EncodeWatchMessage(const WatchMessage& message);
// None for a packet of no known kind.
std::optional<WatchMessage> DecodeWatchMessage(std::string_view packet);

// The screen as a screen message's text: its cells and cursor (as ScreenText), its text
// window and what its status rows say (StatusSummary), which the console's drawing fits it to
// a terminal by; and back. A text of another form gives a blank screen.
std::string ScreenFrameText(const ScreenModel& screen);
ScreenModel ScreenFromFrame(std::string_view text);

// A sysop key as a watcher's key message, and back (None for any other text).
WatchMessage WatchKeyMessage(SysopKey key);
SysopKey WatchedSysopKey(const WatchMessage& message);

// What TANGLO /W lists of a node in use.
struct WatchDetails
{
    int Node = 0;
    std::string Caller;
    std::string Program;
    long MinutesLeft = 0;
    std::string Since; // when the visit began, "YYYY-MM-DD HH:MM"
    bool operator==(const WatchDetails&) const = default;
};

// The fields apart by tabs (a caller's name holds none).
std::string WatchDetailsText(const WatchDetails& details);
std::optional<WatchDetails> WatchDetailsFromText(std::string_view text);

// Who is at the other end of a connection, as the system tells it (SO_PEERCRED, SO_PEERGROUPS).
struct PeerCredentials
{
    unsigned Uid = 0;
    unsigned Gid = 0;
    std::vector<unsigned> Groups;
};

// The door's own user, the superuser and the members of the watch group (its primary group or
// one of its groups) may watch; nobody else.
bool PeerMayWatch(const PeerCredentials& peer, unsigned doorUser,
                  std::optional<unsigned> watchGroup);

// The group that TANGLO_WATCH_GROUP names: a number, or a name found in the text of the group
// file (/etc/group). None when the setting is empty or names no group.
std::optional<unsigned> WatchGroupId(std::string_view setting, std::string_view groupFile);

// The watch of a node handed to the next program of the visit in an environment variable: the
// listening socket, its file's inode, when the visit began and the watchers' connections.
struct HandedWatch
{
    int Listener = -1;
    unsigned long long Inode = 0;
    long long Since = 0;
    std::vector<int> Watchers;
    bool operator==(const HandedWatch&) const = default;
};

constexpr const char* HandedWatchVariable = "TANGLO_WATCH";

std::string HandedWatchText(const HandedWatch& watch);
// None for a text that is not such a list.
std::optional<HandedWatch> HandedWatchFromText(std::string_view text);
