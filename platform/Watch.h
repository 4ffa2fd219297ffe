// Watching a node from any terminal (TANGLO /W): each running node offers its sysop's screen on
// a socket of its own in the game directory, _TANGLO.W<node>, to the door's user and the users
// of the group that TANGLO_WATCH_GROUP names; the watchers get the screen and may press F7, F8
// and F10. A watcher never slows or ends the visit: what it cannot take at once it misses, and
// it is sent the whole screen when it can take more.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/WatchProtocol.h"

// The node's side.

// Offers this program's screen to watchers of the node: takes over the socket and the watchers
// that the previous program of the visit handed over, or makes the socket (a stale one that a
// killed program left is replaced; a live one of another program stays, and this program is not
// watched). The watch ends with the program: the watchers are told how the visit ended and the
// socket goes.
void OfferWatch(int node);

// The caller and the seconds of the caller's time left, for the list of TANGLO /W.
void NoteWatchedVisit(std::string_view caller, double secondsLeft);

// How the visit ends, for the watchers (the way out's reason, as the log has it).
void NoteVisitEnd(std::string_view why);

// The watcher's side.

// A node that TANGLO /W lists: its details, or why it cannot be watched.
struct WatchedNode
{
    int Node = 0;
    std::optional<WatchDetails> Details;
    std::string Refusal;
};

// The nodes in use in the current directory, in node order: those whose watch socket answers.
std::vector<WatchedNode> ListWatchedNodes();

// Connects to the node's watch; empty when connected, else why not.
std::string OpenWatchLink(int node);

// The messages that came from the node since the last call; the wait returns as soon as one
// comes or the link closes.
std::vector<WatchMessage> TakeWatchMessages();

// False once the node closed the link (or it was never open).
bool WatchLinkOpen();

// Sends a sysop key to the node.
void SendWatchKey(SysopKey key);

void CloseWatchLink();

// Looks out for the node's watch socket in the current directory: the wait returns as soon as
// one is made. False when the directory cannot be watched.
bool AwaitWatchSocket(int node);

// Whether the awaited socket was made since AwaitWatchSocket (which then stops looking).
bool WatchSocketAppeared();
