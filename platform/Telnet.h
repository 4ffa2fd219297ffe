// The telnet side of an inherited TCP socket: what the door offers at open, what it takes
// out of the incoming bytes, and how byte 255 goes out.
#pragma once

#include <string>
#include <string_view>

#include "platform/ReceivedBytes.h"

struct TelnetDecoder
{
    int State = 0; // where inside a command or sub-negotiation the last byte left off
    LineEnds Ends; // of the data bytes, which follow the line ends of every endpoint
};

// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD, IAC WILL BINARY, IAC DO BINARY.
std::string TelnetOffer();

// Appends to out the caller's bytes with commands and negotiation (SB ... SE included)
// removed, IAC IAC as byte 255, and the data's line ends as AppendCallerBytes takes them.
void DecodeTelnet(TelnetDecoder& decoder, std::string_view bytes, std::string& out);

// Appends text to send to out, with byte 255 doubled.
void AppendTelnet(std::string& out, std::string_view text);
