// The caller's line on Linux: a serial device, standard I/O, an inherited descriptor or a
// telnet socket, with output gathered into few writes; the wait polls it as one of its parts.
#include "platform/SerialPortKit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/CodePage437.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/ReceivedBytes.h"
#include "platform/SentTextCopy.h"
#include "platform/Telnet.h"
#include "platform/Wait.h"
#include "platform/real/Terminals.h"

namespace {

enum class Endpoint
{
    Device,
    Stdio,
    Inherited,
    Telnet
};

// Past this much gathered output, it is sent without waiting for the next wait.
constexpr std::size_t OutputBufferLimit = 8192;
// Received bytes kept for the door at the most, as a serial port's receive buffer; the rest
// waits in the system (which holds the caller back) until the door has read these.
constexpr std::size_t InputBufferLimit = 4096;
// While the door is busy (sending, or reading bytes that already wait), the line's state is
// looked at no more often than this, so that a paste does not cost system calls for every byte.
constexpr long long LineLookNanoseconds = 10000000;
// Between two such looks the clock itself is read only every few sends or tests, as a paste
// sends its echo one key at a time.
constexpr int CallsBetweenClockReads = 16;
// CLOCAL is on, so a dropped DCD wakes no poll: while a wait watches a device line with modem
// lines, its carrier is looked at this often.
constexpr double CarrierCheckSeconds = 1;

struct PortState
{
    bool Open = false;
    Endpoint Kind = Endpoint::Device;
    int InFd = -1;
    int OutFd = -1;
    // An inherited terminal or pipe is written through a description of its own that does not
    // block, so that a held write waits in poll under the deadlines; -1 when OutFd is shared.
    int OwnOutFd = -1;
    bool RawTerminal = false; // InFd was put in raw mode by OpenPort
    bool ModemLines = false;  // a device whose DCD can be read
    bool IsSocket = false;
    bool CarrierGone = false;
    // When the carrier was last seen present, and when a look last found no byte (both
    // CoarseNanoseconds).
    long long LastLook = -LineLookNanoseconds;
    long long QuietAt = -LineLookNanoseconds;
    int CallsSinceClockRead = CallsBetweenClockReads;
    // Held output was dropped at the send deadline, and the line has taken nothing since: what
    // it holds back now is dropped at once (the keys read meanwhile may be old ones).
    bool GaveUpHeldOutput = false;
    bool DroppedHeldOutput = false; // by the last flush, which the line held back
    bool Readable = false;          // the poll of this wait saw bytes on the line, not read yet
    int Watch = 0;
    LineCharset Charset = LineCharset::Cp437;
    SentTextCopy Copy;
    std::string Output;
    std::string Input;
    std::size_t InputTaken = 0; // of Input, the bytes already read by the door
    LineEnds Ends;
    TelnetDecoder Telnet;
};

using SteadyClock = std::chrono::steady_clock;

PortState Port;
// Why the last OpenPort did not open the port; empty when it did.
std::string OpenFailure;
// Until when output that the line holds back may wait (SetSendDeadline); none at first.
std::optional<SteadyClock::time_point> SendDeadline;

std::string OpenEndpoint(int port, int dataBits, int parityCode, int stopBits, std::int32_t rate,
                         int flowCode);
std::string OpenInherited(const std::string& value, Endpoint kind, std::size_t prefixLength);
void OpenOwnOutput();
std::string OpenDevice(const std::string& path, int dataBits, int parityCode, int stopBits,
                       std::int32_t rate, int flowCode);
void SetLineSettings(termios& settings, int dataBits, int parityCode, int stopBits,
                     std::int32_t rate, int flowCode);
speed_t SpeedAtOrBelow(std::int32_t rate);
void FlushAtExit();
bool CarrierLost();
void CheckCarrier();
void FillInput();
bool InputEmpty();
void ForgetPort();
bool WriteOutput(const char* bytes, std::size_t count);
bool SendBeforeWait();
void LookAtLine(bool watchLine, bool first);
bool LineReady(bool watchLine);
bool LineSeen();
double LineTimeout(bool watchLine);
int LineDescriptor(bool watchLine);
void LinePolled(short revents);
void ForgetLineSeen();

// What the wait watches of the line.
constexpr WaitSource LineSource{SendBeforeWait, LookAtLine, LineReady, LineSeen,      LineTimeout,
                                LineDescriptor, LinePolled, nullptr,   ForgetLineSeen};

// Empty when the endpoint opened; else what was tried and why it failed, in one line.
std::string OpenEndpoint(int port, int dataBits, int parityCode, int stopBits, std::int32_t rate,
                         int flowCode)
{
    const std::string variable = "TANGLO_COM" + std::to_string(port);
    const char* configured = std::getenv(variable.c_str());
    const bool set = configured != nullptr && *configured != '\0';
    const std::string value = set ? std::string(configured) : "stdio";
    std::string reason;
    if (value == "stdio") {
        reason = OpenInherited("0", Endpoint::Stdio, 0);
    } else if (value.rfind("fd:", 0) == 0) {
        reason = OpenInherited(value, Endpoint::Inherited, 3);
    } else if (value.rfind("telnet:", 0) == 0) {
        reason = OpenInherited(value, Endpoint::Telnet, 7);
    } else {
        reason = OpenDevice(value, dataBits, parityCode, stopBits, rate, flowCode);
    }
    if (reason.empty()) {
        return reason;
    }
    return (set ? variable + "=" + value : value + " (" + variable + " unset)") + ": " + reason;
}

// Standard I/O or a descriptor inherited from the BBS; it stays open for the next program.
std::string OpenInherited(const std::string& value, Endpoint kind, std::size_t prefixLength)
{
    char* end = nullptr;
    const long fd = std::strtol(value.c_str() + prefixLength, &end, 10);
    if (end == value.c_str() + prefixLength || *end != '\0' || fd < 0 || fd > 65535) {
        return "not a descriptor number";
    }
    if (fcntl(static_cast<int>(fd), F_GETFD) < 0) {
        return std::strerror(errno);
    }
    Port.Kind = kind;
    Port.InFd = static_cast<int>(fd);
    Port.OutFd = kind == Endpoint::Stdio ? STDOUT_FILENO : Port.InFd;
    if (Port.InFd <= STDOUT_FILENO || Port.OutFd <= STDOUT_FILENO) {
        DetachConsoleFromStdio();
    }
    fcntl(Port.InFd, F_SETFD, 0); // inherited by the next program of the visit
    struct stat info
    {};
    const bool known = fstat(Port.OutFd, &info) == 0;
    Port.IsSocket = known && S_ISSOCK(info.st_mode);
    if (known && (S_ISFIFO(info.st_mode) || isatty(Port.OutFd))) {
        OpenOwnOutput();
    }
    if (isatty(Port.InFd)) {
        MakeTerminalRaw(Port.InFd, -1, nullptr);
        Port.RawTerminal = true;
    }
    return "";
}

// A terminal or pipe: the flags of an inherited descriptor are shared with the BBS (and for
// standard I/O with its shell), so they stay as they are. (A socket is sent to without waiting
// anyway; a file opened again would be written from its start.) Where the line cannot be
// opened again, its own descriptor is written as it is.
void OpenOwnOutput()
{
    const std::string path = "/proc/self/fd/" + std::to_string(Port.OutFd);
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        Port.OwnOutFd = fd;
        Port.OutFd = fd;
    }
}

std::string OpenDevice(const std::string& path, int dataBits, int parityCode, int stopBits,
                       std::int32_t rate, int flowCode)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    termios settings{};
    if (tcgetattr(fd, &settings) == 0) {
        SetLineSettings(settings, dataBits, parityCode, stopBits, rate, flowCode);
        tcsetattr(fd, TCSANOW, &settings);
    }
    int lines = 0;
    Port.ModemLines = ioctl(fd, TIOCMGET, &lines) == 0;
    Port.Kind = Endpoint::Device;
    Port.InFd = fd;
    Port.OutFd = fd;
    return "";
}

// Raw, the rate at or below the one asked for, the character format and the flow control.
// HUPCL off, so that closing never hangs up; CLOCAL on, the carrier is read from DCD instead.
void SetLineSettings(termios& settings, int dataBits, int parityCode, int stopBits,
                     std::int32_t rate, int flowCode)
{
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    settings.c_cflag |= (dataBits == 7 ? CS7 : CS8) | CREAD | CLOCAL;
    if (parityCode == 1 || parityCode == 2) {
        settings.c_cflag |= PARENB | (parityCode == 1 ? PARODD : 0);
    }
    if (stopBits == 2) {
        settings.c_cflag |= CSTOPB;
    }
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flowCode == 1 || flowCode == 3) {
        settings.c_iflag |= IXON | IXOFF;
    }
    if (flowCode == 2 || flowCode == 3) {
        settings.c_cflag |= CRTSCTS;
    }
    const speed_t speed = SpeedAtOrBelow(rate);
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
}

speed_t SpeedAtOrBelow(std::int32_t rate)
{
    const struct
    {
        std::int32_t Rate;
        speed_t Speed;
    } Speeds[] = {{460800, B460800}, {230400, B230400}, {115200, B115200}, {57600, B57600},
                  {38400, B38400},   {19200, B19200},   {9600, B9600},     {4800, B4800},
                  {2400, B2400},     {1200, B1200},     {600, B600},       {300, B300},
                  {150, B150},       {110, B110},       {75, B75}};
    for (const auto& speed : Speeds) {
        if (rate >= speed.Rate) {
            return speed.Speed;
        }
    }
    return B50;
}

void FlushAtExit()
{
    FlushPort();
}

bool CarrierLost()
{
    if (!Port.Open || Port.CarrierGone) {
        return Port.CarrierGone;
    }
    if (++Port.CallsSinceClockRead < CallsBetweenClockReads) {
        return false;
    }
    Port.CallsSinceClockRead = 0;
    const long long now = CoarseNanoseconds();
    if (now - Port.LastLook < LineLookNanoseconds) {
        return false;
    }
    Port.LastLook = now;
    pollfd line{Port.InFd, 0, 0};
    if (poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        Port.CarrierGone = true;
    }
    int lines = 0;
    if (Port.ModemLines && ioctl(Port.InFd, TIOCMGET, &lines) == 0 && (lines & TIOCM_CD) == 0) {
        Port.CarrierGone = true;
    }
    return Port.CarrierGone;
}

void CheckCarrier()
{
    if (Port.Watch == 2 && (HangupSignalled() || CarrierLost())) {
        throw CarrierDropped{};
    }
}

// Reads what has arrived without waiting, up to the receive buffer's size; end of file, a
// reset or a hang-up is carrier loss.
void FillInput()
{
    char buffer[InputBufferLimit];
    if (Port.InputTaken > 0) {
        Port.Input.erase(0, Port.InputTaken);
        Port.InputTaken = 0;
    }
    while (Port.Open && !Port.CarrierGone && Port.Input.size() < InputBufferLimit) {
        pollfd line{Port.InFd, POLLIN, POLLIN};
        // Bytes that the wait's poll has just seen need no second look before the read.
        const bool seen = Port.Readable;
        Port.Readable = false;
        if (!seen && poll(&line, 1, 0) <= 0) {
            Port.QuietAt = CoarseNanoseconds();
            return;
        }
        if ((line.revents & POLLIN) == 0) {
            Port.CarrierGone = true;
            return;
        }
        const ssize_t count = read(Port.InFd, buffer, sizeof buffer);
        if (count > 0) {
            const std::string_view bytes(buffer, static_cast<std::size_t>(count));
            if (Port.Kind == Endpoint::Telnet) {
                DecodeTelnet(Port.Telnet, bytes, Port.Input);
            } else {
                AppendCallerBytes(Port.Ends, bytes, Port.Input);
            }
            if (bytes.size() < sizeof buffer) {
                Port.QuietAt = CoarseNanoseconds(); // all there was, as a look finding none
                return;                             // what comes next is read at the next look
            }
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            Port.CarrierGone = true;
        } else if (errno == EAGAIN) {
            return;
        }
    }
}

bool InputEmpty()
{
    return Port.InputTaken >= Port.Input.size();
}

// Back to no port open; the carrier watch stays as it was set.
void ForgetPort()
{
    const int watch = Port.Watch;
    Port = PortState{};
    Port.Watch = watch;
}

// What the line holds back waits until the send deadline; once it was dropped there, what the
// line still holds back is dropped at once. Only a refusal of bytes is a failure.
bool WriteOutput(const char* bytes, std::size_t count)
{
    bool tookBytes = false;
    const WriteEnd end = WriteAllBytes(
        Port.OutFd, bytes, count, {Port.IsSocket, SendDeadline, Port.GaveUpHeldOutput}, tookBytes);
    if (tookBytes) {
        Port.GaveUpHeldOutput = false;
    }
    if (end == WriteEnd::HeldPastDeadline) {
        // The caller is going, or held on too long: what was left is dropped.
        Port.GaveUpHeldOutput = true;
        Port.DroppedHeldOutput = true;
    }
    return end != WriteEnd::Failed;
}

// Sends what is gathered; false when it was dropped, held back past the send deadline.
bool SendBeforeWait()
{
    Port.DroppedHeldOutput = false;
    FlushPort();
    return !Port.DroppedHeldOutput;
}

// Before the first poll, a line found quiet a moment ago needs no look: the poll sees it.
void LookAtLine(bool watchLine, bool first)
{
    if (watchLine) {
        if (!first || CoarseNanoseconds() - Port.QuietAt >= LineLookNanoseconds) {
            FillInput();
        }
        if (Port.ModemLines) {
            CarrierLost();
        }
    }
    // What the poll saw holds only for the read just after it (a program started later may
    // read the line too).
    Port.Readable = false;
}

bool LineReady(bool watchLine)
{
    return watchLine && (!InputEmpty() || Port.CarrierGone);
}

bool LineSeen()
{
    return Port.Readable;
}

// The DCD line of a serial device, which wakes no poll, is looked at every second meanwhile.
double LineTimeout(bool watchLine)
{
    return watchLine && Port.Open && Port.ModemLines ? CarrierCheckSeconds : -1;
}

int LineDescriptor(bool watchLine)
{
    return watchLine && Port.Open && !Port.CarrierGone ? Port.InFd : -1;
}

// What the poll saw of the line spares the next look at its carrier (a hang-up shows in
// revents; a serial device's DCD does not).
void LinePolled(short revents)
{
    if (!Port.ModemLines && (revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
        Port.LastLook = CoarseNanoseconds();
    }
    Port.Readable = (revents & POLLIN) != 0;
}

void ForgetLineSeen()
{
    Port.Readable = false;
}

} // namespace

void OpenPort(int port, int& status, int dataBits, int parityCode, int stopBits, std::int32_t rate,
              int flowCode, int fossil)
{
    static_cast<void>(fossil); // the same endpoints serve a FOSSIL port and a direct one
    if (Port.Open) {
        ClosePort();
    }
    ForgetPort();
    status = 1;
    OpenFailure = port < 1 || port > 4
                      ? "COM" + std::to_string(port) + ": no such port (COM1 to COM4)"
                      : OpenEndpoint(port, dataBits, parityCode, stopBits, rate, flowCode);
    if (!OpenFailure.empty()) {
        return;
    }
    static bool exitArmed = false;
    if (!exitArmed) {
        exitArmed = true;
        std::atexit(FlushAtExit);
    }
    Port.Open = true;
    AddWaitSource(&LineSource);
    status = 0;
    if (Port.Kind == Endpoint::Telnet) {
        Port.Output += TelnetOffer();
        FlushPort();
    }
}

void ClosePort()
{
    if (!Port.Open) {
        return;
    }
    FlushPort();
    if (Port.RawTerminal) {
        RestoreTerminal(Port.InFd);
    }
    if (Port.Kind == Endpoint::Device) {
        close(Port.InFd); // HUPCL is off: DTR stays up and the caller stays on
    }
    if (Port.OwnOutFd >= 0) {
        close(Port.OwnOutFd);
    }
    ForgetPort();
}

bool PortIsOpen()
{
    return Port.Open;
}

std::string PortOpenFailure()
{
    return OpenFailure;
}

bool HeldOutputDropped()
{
    return Port.GaveUpHeldOutput;
}

void PurgeInput()
{
    do {
        Port.Input.clear();
        Port.InputTaken = 0;
        FillInput();
    } while (!InputEmpty());
}

int BytesWaiting()
{
    // A line found quiet a moment ago needs no look: the wait that follows polls it anyway.
    if (InputEmpty() && CoarseNanoseconds() - Port.QuietAt >= LineLookNanoseconds) {
        FillInput();
    }
    CheckCarrier();
    return InputEmpty() ? 0 : 1;
}

int ReadByte()
{
    if (InputEmpty()) {
        FillInput();
    }
    if (InputEmpty()) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(Port.Input[Port.InputTaken]);
    TakeReceivedBytes(1);
    return byte;
}

bool ReceivedBytesBuffered()
{
    return Port.Open && !InputEmpty();
}

std::string_view ReceivedBytesAhead()
{
    if (!Port.Open) {
        return {};
    }
    return std::string_view(Port.Input).substr(Port.InputTaken);
}

// Taken by moving past them, so that a block of many bytes is not shifted for every one.
void TakeReceivedBytes(std::size_t count)
{
    Port.InputTaken += std::min(count, Port.Input.size() - Port.InputTaken);
    if (InputEmpty()) {
        Port.Input.clear();
        Port.InputTaken = 0;
    }
}

void SendText(std::string_view text)
{
    CheckCarrier();
    if (!Port.Open) {
        return;
    }
    AppendSentText(Port.Copy, text);
    std::string encoded;
    if (Port.Charset == LineCharset::Utf8) {
        AppendCp437AsUtf8(encoded, text);
        text = encoded;
    }
    if (Port.Kind == Endpoint::Telnet) {
        AppendTelnet(Port.Output, text);
    } else {
        Port.Output.append(text);
    }
    if (Port.Output.size() > OutputBufferLimit) {
        FlushPort();
    }
}

void FlushPort()
{
    if (!Port.Open || Port.Output.empty()) {
        return;
    }
    if (!Port.CarrierGone && !WriteOutput(Port.Output.data(), Port.Output.size())) {
        Port.CarrierGone = true; // the line refuses bytes: broken pipe, reset, I/O error
    }
    Port.Output.clear();
}

void SetCarrierWatch(int watch)
{
    Port.Watch = watch;
}

void SetSendDeadline(double seconds)
{
    SendDeadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(std::max(0.0, seconds)));
}

void SetLineCharset(LineCharset charset)
{
    Port.Charset = charset;
}

LineCharset CurrentLineCharset()
{
    return Port.Charset;
}

void KeepSentText(std::size_t most)
{
    Port.Copy = SentTextCopy{{}, most};
}

void RestartSentText()
{
    Port.Copy.Text.clear();
}

std::string_view SentTextKept()
{
    return Port.Copy.Text;
}
