// The stand-in watch: the unit tests' programs run on no node that a terminal could watch, and
// find no node to watch.
#include "platform/Watch.h"

void OfferWatch(int node)
{
    static_cast<void>(node);
}

void NoteWatchedVisit(std::string_view caller, double secondsLeft)
{
    static_cast<void>(caller);
    static_cast<void>(secondsLeft);
}

void NoteVisitEnd(std::string_view why)
{
    static_cast<void>(why);
}

std::vector<WatchedNode> ListWatchedNodes()
{
    return {};
}

std::string OpenWatchLink(int node)
{
    static_cast<void>(node);
    return "not in use";
}

std::vector<WatchMessage> TakeWatchMessages()
{
    return {};
}

bool WatchLinkOpen()
{
    return false;
}

void SendWatchKey(SysopKey key)
{
    static_cast<void>(key);
}

void CloseWatchLink()
{}

bool AwaitWatchSocket(int node)
{
    static_cast<void>(node);
    return false;
}

bool WatchSocketAppeared()
{
    return false;
}
