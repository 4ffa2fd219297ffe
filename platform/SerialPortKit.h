// The serial-port kit: the caller's line on the endpoint named by TANGLO_COM<n> (a device, stdio,
// an inherited descriptor or a telnet socket), its carrier, and the one wait for input.
#pragma once

#include <cstdint>
#include <string>

// Opens port 1 to 4 with the given settings (parity 0 none, 1 odd, 2 even; flow 0 none,
// 1 XON/XOFF, 2 RTS/CTS, 3 both). The status is left at 0 when the port opened, else 1.
void OpenPort(int port, int& status, int dataBits, int parityCode, int stopBits, std::int32_t rate,
              int flowCode, int fossil);

// Sends what is gathered and gives the line back without hanging up the caller.
void ClosePort();

bool PortIsOpen();

// Why the last OpenPort did not open the port, in one line that names the variable and the
// endpoint it gives ("TANGLO_COM1=/dev/ttyUSB3: No such file or directory"); empty when it did.
std::string PortOpenFailure();

// Discards every byte already received.
void PurgeInput();

// 1 when a received byte waits, else 0. With carrier watch 2 and the carrier gone, throws
// CarrierDropped.
int BytesWaiting();

// The next received byte; 0 when none waits.
int ReadByte();

// True when bytes already received wait in the kit, without looking at the line or the carrier.
bool ReceivedBytesBuffered();

// Gathers the text for sending; with carrier watch 2 and the carrier gone, throws
// CarrierDropped. What is gathered goes out at the latest at the next wait, sleep or exit.
void SendText(std::string_view text);

// Output that the line holds back (XOFF from the caller, a full socket or pipe) waits at most
// this many seconds from now, then is dropped; from then on, what the line still holds back is
// dropped at once, until it takes bytes again. Before the first call, only a hang-up ends such
// a wait.
void SetSendDeadline(double seconds);

// True when output that the line held back was dropped at the send deadline, and the line has
// taken nothing since.
bool HeldOutputDropped();

// Sends what is gathered now.
void FlushPort();

// The code page of the caller's terminal. With Utf8, SendText sends every character from 128 on
// in its UTF-8 form; the door's text, its keys and its files stay code page 437 throughout.
// Every OpenPort starts at Cp437.
enum class LineCharset
{
    Cp437,
    Utf8
};
void SetLineCharset(LineCharset charset);
LineCharset CurrentLineCharset();

// 0: the carrier is ignored; 2: a missing carrier (or a hang-up signal) found by SendText or
// BytesWaiting throws CarrierDropped.
void SetCarrierWatch(int watch);

// The first step of every program, before anything else: SIGINT, SIGQUIT and SIGPIPE are
// ignored (a BBS's terminal may still be cooked while the door starts), and SIGHUP and SIGTERM
// are held back until InstallHangupSignals takes them over, so that one that comes while the
// program starts, or came during the start of a program that handed over to it, is acted on:
// never lost and never fatal.
void HoldSignalsAtStart();

// Makes SIGHUP and SIGTERM set the hang-up flag (and ignores SIGPIPE), then lets through one
// that was held back since the start.
void InstallHangupSignals();

// True once SIGHUP or SIGTERM arrived.
bool HangupSignalled();

enum class WaitResult
{
    Ready, // a byte from the caller or a local key may be read
    TimedOut,
    Signalled // a hang-up signal arrived
};

// Draws the local screen, sends what is gathered, then blocks in poll on the caller's line
// (when watchLine), the local keyboard and the hang-up signal until one is ready or the
// timeout (seconds; negative waits without end) passes. A lost carrier counts as ready; the
// DCD line of a serial device, which wakes no poll, is looked at every second meanwhile. When
// what it sends is dropped, held back past the send deadline, it returns TimedOut at once: a
// deadline of the visit has passed.
WaitResult WaitForInput(double timeoutSeconds, bool watchLine);
