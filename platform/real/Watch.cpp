// Watching a node on Linux: a listening Unix socket of packets (SOCK_SEQPACKET) per running node
// in the game directory, served through the one wait with an epoll descriptor that holds the
// socket and its watchers, and the watcher's end of it.
#include "platform/Watch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/ConsoleScreen.h"
#include "platform/VisitLog.h"
#include "platform/Wait.h"
#include "platform/real/HandOverProof.h"
#include "platform/real/Watchers.h"

namespace {

constexpr int ListenBacklog = 8;
constexpr std::size_t MostWatchers = 16;
// What a watcher's connection holds back for it: a couple of screens. A watcher that does not
// read misses the screens after those and is sent the newest one when it reads again, so that
// it never works through a backlog.
constexpr int WatcherSendRoom = 16384;
constexpr std::size_t LargestPacket = 16384;
constexpr int EventsAtOnce = 16;
// How long TANGLO /W waits for the nodes' answers (a node answers at its next wait).
constexpr double ListAnswerSeconds = 3;
constexpr const char* WatchGroupVariable = "TANGLO_WATCH_GROUP";
// Why a user may not watch, told by the node and by the socket's mode alike.
constexpr const char* RefusalText = "not the door's user or watch group";

struct Watcher
{
    int Fd = -1;
    bool Behind = false; // the last screen did not fit: the newest goes when it can take it
};

// The node's watch.
struct ServedWatch
{
    int Node = 0;
    int Listener = -1;
    unsigned long long Inode = 0; // the socket file's, so that only this one is removed
    long long Since = 0;          // when the visit began (seconds of the epoch)
    int Events = -1;              // the epoll descriptor of the listener and the watchers
    std::optional<unsigned> Group;
    std::vector<Watcher> Watchers;
    std::string Caller;
    double EndsAt = 0; // when the caller's time ends, on the steady clock
    std::string Sent;  // the screen's text that the watchers were sent last
    std::string EndReason;
    bool HandedOver = false;
    bool Seen = false; // the last poll found the epoll descriptor ready
};

// A watcher's connection to a node.
struct Link
{
    int Fd = -1;
    std::deque<WatchMessage> Received;
    bool Closed = false;
};

// The watcher's end: the links of TANGLO /W and its look-out for a node's socket.
struct WatchingState
{
    std::vector<Link> Links;
    int Events = -1;
    int Notify = -1;
    std::string AwaitedName;
    bool Appeared = false;
    bool Seen = false;
};

ServedWatch Served;
WatchingState Watching;

int TakeSeenEvents(bool& seen, int descriptor, epoll_event (&events)[EventsAtOnce]);
int ServedDescriptor(bool watchLine);
void ServedPolled(short revents);
bool ServedSeen();
void ServeWatchers(bool watchLine, bool first);
bool LinksReady(bool watchLine);
int WatchingDescriptor(bool watchLine);
void WatchingPolled(short revents);
bool WatchingSeen();
void ReadLinks(bool watchLine, bool first);
void EndWatchAtExit();

// The node's watch: the epoll descriptor wakes the wait for a new watcher or a watcher's key.
// What the poll saw is taken at the wait's next look, so that a poll that sees it and a poll
// that blocks find the same (a watcher's key then ends the wait as a local key does).
constexpr WaitSource ServedSource{nullptr,          ServeWatchers, nullptr, ServedSeen, nullptr,
                                  ServedDescriptor, ServedPolled,  nullptr, nullptr};
// The watcher's links and its look-out for a node's socket, taken likewise.
constexpr WaitSource WatchingSource{nullptr,        ReadLinks, LinksReady,
                                    WatchingSeen,   nullptr,   WatchingDescriptor,
                                    WatchingPolled, nullptr,   nullptr};

enum class SendEnd
{
    Sent,
    Full,
    Gone
};

SendEnd SendPacket(int fd, const WatchMessage& message);
std::string ProgramName();
std::string SinceText(long long since);
std::string GroupFileText();
std::optional<unsigned> ChosenWatchGroup();
sockaddr_un SocketAddress(const std::string& path);
int ConnectWithoutLink(const std::string& name, int& failure);
bool NameFreeForSocket(const std::string& name);
int NewListener(const std::string& name);
bool AdoptHandedWatch();
void CloseServedWatch();
void AddServed(int fd, unsigned events);
void AcceptWatchers();
void AcceptWatcher(int fd);
bool ReadPeer(int fd, PeerCredentials& peer);
void WatcherEvent(Watcher& watcher, unsigned events);
bool ReadWatcherKeys(int fd);
void SendNewestScreen(Watcher& watcher);
void DropGoneWatchers();
void AddLink(int fd);
void ReadNotices();
void ReadLink(Link& link);
std::vector<std::string> WatchSocketNames();
WatchedNode ListedNode(int node, const Link& link);

SendEnd SendPacket(int fd, const WatchMessage& message)
{
    const std::string packet = EncodeWatchMessage(message);
    for (;;) {
        if (send(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
            return SendEnd::Sent;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return SendEnd::Full;
        }
        if (errno != EINTR) {
            return SendEnd::Gone;
        }
    }
}

std::string ProgramName()
{
    return program_invocation_short_name;
}

std::string SinceText(long long since)
{
    const std::time_t when = static_cast<std::time_t>(since);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&when, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

// The text of /etc/group, read with the system's calls (the C++ streams would add a megabyte to
// every program); empty when it cannot be read.
std::string GroupFileText()
{
    std::string text;
    const int fd = open("/etc/group", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return text;
}

// The group of TANGLO_WATCH_GROUP; a name is looked up in /etc/group (the programs use no name
// service: a group that only a directory service knows is given by its number).
std::optional<unsigned> ChosenWatchGroup()
{
    const char* setting = std::getenv(WatchGroupVariable);
    if (setting == nullptr || *setting == '\0') {
        return std::nullopt;
    }
    const std::optional<unsigned> group = WatchGroupId(setting, GroupFileText());
    if (!group) {
        LogEvent(Served.Node, std::string("watch: ") + WatchGroupVariable + "=" + setting +
                                  " names no group; only the door's user may watch");
    }
    return group;
}

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Connects to the socket of that name in the current directory, which is never reached through
// a symbolic link: it is opened as a path first and connected to through that descriptor.
int ConnectWithoutLink(const std::string& name, int& failure)
{
    const int path = open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0) {
        failure = errno;
        return -1;
    }
    struct stat info
    {};
    int fd = -1;
    if (fstat(path, &info) != 0 || !S_ISSOCK(info.st_mode)) {
        failure = ENOTSOCK;
    } else {
        fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_un address = SocketAddress("/proc/self/fd/" + std::to_string(path));
        if (fd >= 0 &&
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            failure = errno;
            close(fd);
            fd = -1;
        }
    }
    close(path);
    return fd;
}

// Whether the name may take this program's socket: free, or a socket of this user's that no
// program listens on any more (its program was killed). A live one, another user's and anything
// else stay as they are.
bool NameFreeForSocket(const std::string& name)
{
    struct stat info
    {};
    if (lstat(name.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    int failure = 0;
    const int probe = ConnectWithoutLink(name, failure);
    if (probe >= 0) {
        close(probe);
        return false;
    }
    return failure == ECONNREFUSED;
}

// The node's listening socket, made with the mode that lets the door's user (and the watch
// group) in and no one else; -1 when it cannot be made. It is made under a name of this process
// and renamed into place once it listens, so that a watcher that sees it appear can connect at
// once, and a stale one is replaced in one step.
int NewListener(const std::string& name)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const std::string making = name + "." + std::to_string(getpid());
    const sockaddr_un address = SocketAddress(making);
    const mode_t old = umask(Served.Group ? 0117 : 0177);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int failure = errno;
    umask(old);
    if (!bound) {
        LogEvent(Served.Node, "watch: " + making + " cannot be made (" + std::strerror(failure) +
                                  "); the node is not watched");
        close(fd);
        return -1;
    }
    if (Served.Group && fchownat(AT_FDCWD, making.c_str(), static_cast<uid_t>(-1), *Served.Group,
                                 AT_SYMLINK_NOFOLLOW) != 0) {
        LogEvent(Served.Node, "watch: " + name + " cannot be given the watch group (" +
                                  std::strerror(errno) + "); only the door's user may watch");
        chmod(making.c_str(), 0600);
    }
    struct stat info
    {};
    const bool listening = listen(fd, ListenBacklog) == 0;
    if (!listening || !NameFreeForSocket(name) || rename(making.c_str(), name.c_str()) != 0 ||
        lstat(name.c_str(), &info) != 0) {
        if (listening) {
            LogEvent(Served.Node, "watch: " + name + " is in use; the node is not watched");
        }
        unlink(making.c_str());
        close(fd);
        return -1;
    }
    Served.Inode = info.st_ino;
    return fd;
}

// The socket and the watchers that the previous program of the visit handed over; false when
// there are none (or they are not what the variable says).
bool AdoptHandedWatch()
{
    const char* text = std::getenv(HandedWatchVariable);
    if (text == nullptr) {
        return false;
    }
    const std::optional<HandedWatch> handed = HandedWatchFromText(text);
    unsetenv(HandedWatchVariable);
    int listening = 0;
    socklen_t size = sizeof listening;
    // Only a Tanglo program of this visit hands its watchers over: descriptors that the host
    // names in the environment are no watchers, whose keys would reach the sysop's events.
    if (!handed || !HandOverProven() ||
        getsockopt(handed->Listener, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 ||
        listening == 0) {
        return false;
    }
    Served.Listener = handed->Listener;
    Served.Inode = handed->Inode;
    Served.Since = handed->Since;
    fcntl(Served.Listener, F_SETFD, FD_CLOEXEC);
    for (const int fd : handed->Watchers) {
        int type = 0;
        size = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            Served.Watchers.push_back({fd, false});
        }
    }
    return true;
}

void AddServed(int fd, unsigned events)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(Served.Events, EPOLL_CTL_ADD, fd, &event);
}

// The events of an epoll descriptor that the last poll saw ready; none when it did not.
int TakeSeenEvents(bool& seen, int descriptor, epoll_event (&events)[EventsAtOnce])
{
    if (!seen) {
        return 0;
    }
    seen = false;
    return epoll_wait(descriptor, events, EventsAtOnce, 0);
}

int ServedDescriptor(bool watchLine)
{
    static_cast<void>(watchLine);
    return Served.Listener >= 0 ? Served.Events : -1;
}

void ServedPolled(short revents)
{
    Served.Seen = Served.Seen || revents != 0;
}

bool ServedSeen()
{
    return Served.Seen;
}

// A watcher knocked, pressed a key or went.
void ServeWatchers(bool watchLine, bool first)
{
    static_cast<void>(watchLine);
    static_cast<void>(first);
    epoll_event events[EventsAtOnce];
    const int count = TakeSeenEvents(Served.Seen, Served.Events, events);
    for (int i = 0; i < count; ++i) {
        if (events[i].data.fd == Served.Listener) {
            AcceptWatchers();
            continue;
        }
        for (Watcher& watcher : Served.Watchers) {
            if (watcher.Fd == events[i].data.fd) {
                WatcherEvent(watcher, events[i].events);
            }
        }
    }
    DropGoneWatchers();
}

void AcceptWatchers()
{
    for (;;) {
        const int fd = accept4(Served.Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        AcceptWatcher(fd);
    }
}

// Whoever the socket's mode let in is checked again by who it is: the door's user, the
// superuser or the watch group. It is told the node's details and shown the screen.
void AcceptWatcher(int fd)
{
    PeerCredentials peer;
    if (!ReadPeer(fd, peer) || !PeerMayWatch(peer, geteuid(), Served.Group)) {
        SendPacket(fd, {WatchMessageKind::Refused, RefusalText});
        close(fd);
        return;
    }
    if (Served.Watchers.size() >= MostWatchers) {
        SendPacket(fd, {WatchMessageKind::Refused, "too many watchers"});
        close(fd);
        return;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &WatcherSendRoom, sizeof WatcherSendRoom);
    const WatchDetails details{
        Served.Node, Served.Caller, ProgramName(),
        static_cast<long>(std::floor((Served.EndsAt - SteadySeconds()) / 60)),
        SinceText(Served.Since)};
    Watcher watcher{fd, false};
    if (SendPacket(fd, {WatchMessageKind::Details, WatchDetailsText(details)}) != SendEnd::Sent) {
        close(fd);
        return;
    }
    AddServed(fd, EPOLLIN);
    Served.Watchers.push_back(watcher);
    SendNewestScreen(Served.Watchers.back());
}

bool ReadPeer(int fd, PeerCredentials& peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    peer.Uid = credentials.uid;
    peer.Gid = credentials.gid;
    gid_t groups[256];
    socklen_t groupsSize = sizeof groups;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups, &groupsSize) == 0) {
        peer.Groups.assign(groups, groups + groupsSize / sizeof(gid_t));
    }
    return true;
}

void WatcherEvent(Watcher& watcher, unsigned events)
{
    if ((events & EPOLLIN) != 0 && !ReadWatcherKeys(watcher.Fd)) {
        watcher.Fd = -1;
        return;
    }
    if ((events & (EPOLLHUP | EPOLLERR)) != 0) {
        close(watcher.Fd);
        watcher.Fd = -1;
        return;
    }
    if ((events & EPOLLOUT) != 0 && watcher.Behind) {
        SendNewestScreen(watcher);
    }
}

// The watcher's sysop keys go to the local keyboard's queue, as pressed there; false (and the
// connection closed) when the watcher has gone.
bool ReadWatcherKeys(int fd)
{
    char packet[LargestPacket];
    for (;;) {
        const ssize_t count = recv(fd, packet, sizeof packet, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            close(fd);
            return false;
        }
        const std::optional<WatchMessage> message =
            DecodeWatchMessage(std::string_view(packet, static_cast<std::size_t>(count)));
        const SysopKey key = message ? WatchedSysopKey(*message) : SysopKey::None;
        if (key != SysopKey::None) {
            LocalKeys().SysopKeys.push_back(key);
        }
    }
}

// The newest screen for one watcher; one that cannot take it now is woken when it can.
void SendNewestScreen(Watcher& watcher)
{
    if (Served.Sent.empty()) {
        Served.Sent = ScreenFrameText(ConsoleScreen());
    }
    const SendEnd end = SendPacket(watcher.Fd, {WatchMessageKind::Screen, Served.Sent});
    if (end == SendEnd::Gone) {
        close(watcher.Fd);
        watcher.Fd = -1;
        return;
    }
    const bool behind = end == SendEnd::Full;
    if (behind != watcher.Behind) {
        epoll_event event{};
        event.events = EPOLLIN | (behind ? EPOLLOUT : 0U);
        event.data.fd = watcher.Fd;
        epoll_ctl(Served.Events, EPOLL_CTL_MOD, watcher.Fd, &event);
        watcher.Behind = behind;
    }
}

void DropGoneWatchers()
{
    std::erase_if(Served.Watchers, [](const Watcher& watcher) { return watcher.Fd < 0; });
}

// At the end of the program (unless the next program of the visit took the watch over): the
// last screen and how the visit ended go to the watchers, and the socket goes.
void EndWatchAtExit()
{
    if (Served.Listener < 0 || Served.HandedOver) {
        return;
    }
    ShowScreenToWatchers(ConsoleScreen());
    const std::string why = Served.EndReason.empty() ? "the program ended" : Served.EndReason;
    for (const Watcher& watcher : Served.Watchers) {
        SendPacket(watcher.Fd, {WatchMessageKind::End, why});
    }
    CloseServedWatch();
}

void CloseServedWatch()
{
    for (const Watcher& watcher : Served.Watchers) {
        close(watcher.Fd);
    }
    Served.Watchers.clear();
    const std::string name = WatchSocketName(Served.Node);
    struct stat info
    {};
    if (lstat(name.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == Served.Inode) {
        unlink(name.c_str());
    }
    close(Served.Listener);
    Served.Listener = -1;
    if (Served.Events >= 0) {
        close(Served.Events);
        Served.Events = -1;
    }
}

void AddLink(int fd)
{
    if (Watching.Events < 0) {
        Watching.Events = epoll_create1(EPOLL_CLOEXEC);
        AddWaitSource(&WatchingSource);
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(Watching.Events, EPOLL_CTL_ADD, fd, &event);
    Watching.Links.push_back({fd, {}, false});
}

bool LinksReady(bool watchLine)
{
    static_cast<void>(watchLine);
    return Watching.Appeared ||
           std::any_of(Watching.Links.begin(), Watching.Links.end(),
                       [](const Link& link) { return !link.Received.empty() || link.Closed; });
}

int WatchingDescriptor(bool watchLine)
{
    static_cast<void>(watchLine);
    return Watching.Events;
}

void WatchingPolled(short revents)
{
    Watching.Seen = Watching.Seen || revents != 0;
}

bool WatchingSeen()
{
    return Watching.Seen;
}

void ReadLinks(bool watchLine, bool first)
{
    static_cast<void>(watchLine);
    static_cast<void>(first);
    epoll_event events[EventsAtOnce];
    const int count = TakeSeenEvents(Watching.Seen, Watching.Events, events);
    for (int i = 0; i < count; ++i) {
        if (events[i].data.fd == Watching.Notify) {
            ReadNotices();
            continue;
        }
        for (Link& link : Watching.Links) {
            if (link.Fd == events[i].data.fd) {
                ReadLink(link);
            }
        }
    }
}

// The directory's notices: the awaited socket is there once a file of its name is made or
// moved in (a node makes its socket under another name and renames it when it listens).
void ReadNotices()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t count = read(Watching.Notify, buffer, sizeof buffer);
        if (count <= 0) {
            return;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= count;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            if (notice->len > 0 && !Watching.AwaitedName.empty() &&
                Watching.AwaitedName == notice->name) {
                Watching.Appeared = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
        }
    }
}

void ReadLink(Link& link)
{
    char packet[LargestPacket];
    while (!link.Closed) {
        const ssize_t count = recv(link.Fd, packet, sizeof packet, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            link.Closed = true;
            epoll_ctl(Watching.Events, EPOLL_CTL_DEL, link.Fd, nullptr);
            return;
        }
        const std::optional<WatchMessage> message =
            DecodeWatchMessage(std::string_view(packet, static_cast<std::size_t>(count)));
        if (message) {
            // Only the newest screen matters: one that waits for the program is replaced.
            if (message->Kind == WatchMessageKind::Screen && !link.Received.empty() &&
                link.Received.back().Kind == WatchMessageKind::Screen) {
                link.Received.back() = *message;
            } else {
                link.Received.push_back(*message);
            }
        }
    }
}

// The names of the watch sockets in the current directory, in node order.
std::vector<std::string> WatchSocketNames()
{
    std::vector<std::string> names;
    for (int node = 1; node <= 99; ++node) {
        struct stat info
        {};
        const std::string name = WatchSocketName(node);
        if (lstat(name.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            names.push_back(name);
        }
    }
    return names;
}

WatchedNode ListedNode(int node, const Link& link)
{
    WatchedNode listed;
    listed.Node = node;
    for (const WatchMessage& message : link.Received) {
        if (message.Kind == WatchMessageKind::Details) {
            listed.Details = WatchDetailsFromText(message.Text);
        } else if (message.Kind == WatchMessageKind::Refused) {
            listed.Refusal = message.Text;
        }
    }
    if (!listed.Details && listed.Refusal.empty()) {
        listed.Refusal = link.Closed ? "the visit is ending" : "busy: no answer";
    }
    return listed;
}

} // namespace

void OfferWatch(int node)
{
    if (Served.Listener >= 0 || node < 1 || node > 99) {
        return;
    }
    Served.Node = node;
    Served.Group = ChosenWatchGroup();
    if (!AdoptHandedWatch()) {
        Served.Since = static_cast<long long>(std::time(nullptr));
        Served.Listener = NewListener(WatchSocketName(node));
        if (Served.Listener < 0) {
            return;
        }
    }
    Served.Events = epoll_create1(EPOLL_CLOEXEC);
    AddServed(Served.Listener, EPOLLIN);
    for (const Watcher& watcher : Served.Watchers) {
        AddServed(watcher.Fd, EPOLLIN);
    }
    // Whatever the previous program sent last, this one starts with a whole screen for all.
    Served.Sent.clear();
    AddWaitSource(&ServedSource);
    static bool exitArmed = false;
    if (!exitArmed) {
        exitArmed = true;
        std::atexit(EndWatchAtExit);
    }
}

void NoteWatchedVisit(std::string_view caller, double secondsLeft)
{
    Served.Caller = caller;
    Served.EndsAt = SteadySeconds() + secondsLeft;
}

void NoteVisitEnd(std::string_view why)
{
    if (Served.EndReason.empty()) {
        Served.EndReason = why;
    }
}

void ShowScreenToWatchers(const ScreenModel& screen)
{
    if (Served.Watchers.empty()) {
        return;
    }
    std::string text = ScreenFrameText(screen);
    if (text == Served.Sent) {
        return;
    }
    Served.Sent = std::move(text);
    for (Watcher& watcher : Served.Watchers) {
        if (!watcher.Behind) {
            SendNewestScreen(watcher);
        }
    }
    DropGoneWatchers();
}

void HandWatchOver()
{
    if (Served.Listener < 0) {
        return;
    }
    HandedWatch handed{Served.Listener, Served.Inode, Served.Since, {}};
    fcntl(Served.Listener, F_SETFD, 0);
    for (const Watcher& watcher : Served.Watchers) {
        fcntl(watcher.Fd, F_SETFD, 0);
        handed.Watchers.push_back(watcher.Fd);
    }
    setenv(HandedWatchVariable, HandedWatchText(handed).c_str(), 1);
    Served.HandedOver = true;
}

void TakeWatchBack()
{
    if (Served.Listener < 0) {
        return;
    }
    fcntl(Served.Listener, F_SETFD, FD_CLOEXEC);
    for (const Watcher& watcher : Served.Watchers) {
        fcntl(watcher.Fd, F_SETFD, FD_CLOEXEC);
    }
    unsetenv(HandedWatchVariable);
    Served.HandedOver = false;
}

std::vector<WatchedNode> ListWatchedNodes()
{
    // Each node in order, with its link (or none when the socket would not let this user in).
    std::vector<std::pair<int, int>> asked;
    for (const std::string& name : WatchSocketNames()) {
        const int node = std::atoi(name.c_str() + name.size() - 2);
        int failure = 0;
        const int fd = ConnectWithoutLink(name, failure);
        if (fd >= 0) {
            AddLink(fd);
            asked.emplace_back(node, static_cast<int>(Watching.Links.size()) - 1);
        } else if (failure == EACCES || failure == EPERM) {
            asked.emplace_back(node, -1);
        }
        // A socket that refuses (its program was killed) is no node in use.
    }
    const auto answered = [] {
        return std::all_of(Watching.Links.begin(), Watching.Links.end(), [](const Link& link) {
            return link.Closed ||
                   std::any_of(link.Received.begin(), link.Received.end(),
                               [](const WatchMessage& message) {
                                   return message.Kind == WatchMessageKind::Details ||
                                          message.Kind == WatchMessageKind::Refused;
                               });
        });
    };
    const double deadline = SteadySeconds() + ListAnswerSeconds;
    while (!answered() && SteadySeconds() < deadline) {
        WaitForInput(deadline - SteadySeconds(), false);
    }
    std::vector<WatchedNode> listed;
    for (const auto& [node, at] : asked) {
        listed.push_back(at >= 0 ? ListedNode(node, Watching.Links[static_cast<std::size_t>(at)])
                                 : WatchedNode{node, std::nullopt, RefusalText});
    }
    CloseWatchLink();
    return listed;
}

std::string OpenWatchLink(int node)
{
    CloseWatchLink();
    int failure = 0;
    const int fd = ConnectWithoutLink(WatchSocketName(node), failure);
    if (fd < 0) {
        return failure == ENOENT || failure == ECONNREFUSED ? "not in use" : std::strerror(failure);
    }
    AddLink(fd);
    Watching.AwaitedName.clear();
    Watching.Appeared = false;
    return {};
}

std::vector<WatchMessage> TakeWatchMessages()
{
    std::vector<WatchMessage> messages;
    for (Link& link : Watching.Links) {
        messages.insert(messages.end(), link.Received.begin(), link.Received.end());
        link.Received.clear();
    }
    return messages;
}

bool WatchLinkOpen()
{
    return !Watching.Links.empty() && !Watching.Links.front().Closed;
}

void SendWatchKey(SysopKey key)
{
    if (WatchLinkOpen()) {
        SendPacket(Watching.Links.front().Fd, WatchKeyMessage(key));
    }
}

void CloseWatchLink()
{
    for (const Link& link : Watching.Links) {
        if (Watching.Events >= 0) {
            epoll_ctl(Watching.Events, EPOLL_CTL_DEL, link.Fd, nullptr);
        }
        close(link.Fd);
    }
    Watching.Links.clear();
}

bool AwaitWatchSocket(int node)
{
    if (Watching.Events < 0) {
        Watching.Events = epoll_create1(EPOLL_CLOEXEC);
        AddWaitSource(&WatchingSource);
    }
    if (Watching.Notify < 0) {
        Watching.Notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (Watching.Notify < 0 ||
            inotify_add_watch(Watching.Notify, ".", IN_CREATE | IN_MOVED_TO) < 0) {
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = Watching.Notify;
        epoll_ctl(Watching.Events, EPOLL_CTL_ADD, Watching.Notify, &event);
    }
    Watching.AwaitedName = WatchSocketName(node);
    Watching.Appeared = false;
    return true;
}

bool WatchSocketAppeared()
{
    if (!Watching.Appeared) {
        return false;
    }
    Watching.Appeared = false;
    Watching.AwaitedName.clear();
    return true;
}
