// The serial-port kit: the caller's line on the endpoint named by TANGLO_COM<n> (a device, stdio,
// an inherited descriptor or a telnet socket) and its carrier. An open line is one of the parts
// that WaitForInput (platform/Wait.h) waits on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The bytes already received that wait in the kit, without looking at the line or the carrier,
// for a reader that takes several at once; valid until the next call of the kit.
std::string_view ReceivedBytesAhead();

// Takes the first count of those bytes (at most all of them), as so many ReadByte calls would.
void TakeReceivedBytes(std::size_t count);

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

// A copy of the text sent from now on, as given to SendText (code page 437), for a door that may
// have to send a screen again in the other code page. KeepSentText starts it empty and keeps at
// most `most` bytes (past that, the oldest lines go); 0 ends it, as every OpenPort does.
void KeepSentText(std::size_t most);
// Empties the copy being kept, which goes on from here (the door has just cleared the screen).
void RestartSentText();
// The text kept since the copy started or last restarted.
std::string_view SentTextKept();

// 0: the carrier is ignored; 2: a missing carrier (or a hang-up signal) found by SendText or
// BytesWaiting throws CarrierDropped.
void SetCarrierWatch(int watch);
