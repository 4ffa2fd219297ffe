// The telnet side of an inherited TCP socket: what the door offers at open, what it takes
// out of the incoming bytes, and how byte 255 goes out.
#include "platform/Telnet.h"

namespace {

constexpr unsigned char Iac = 255;
constexpr unsigned char Dont = 254;
constexpr unsigned char Will = 251;
constexpr unsigned char Sb = 250;
constexpr unsigned char Se = 240;
constexpr unsigned char Do = 253;
constexpr unsigned char OptionBinary = 0;
constexpr unsigned char OptionEcho = 1;
constexpr unsigned char OptionSuppressGoAhead = 3;

// Where the decoder stands between two bytes.
enum DecoderState
{
    InData = 0,
    AfterIac = 1,
    AfterNegotiation = 2, // the option byte of WILL, WONT, DO or DONT comes next
    InSubnegotiation = 3,
    AfterIacInSubnegotiation = 4
};

void TakeDataByte(TelnetDecoder& decoder, unsigned char byte, std::string& out);
void TakeCommandByte(TelnetDecoder& decoder, unsigned char byte, std::string& out);

void TakeDataByte(TelnetDecoder& decoder, unsigned char byte, std::string& out)
{
    const bool afterCr = decoder.LastWasCr;
    decoder.LastWasCr = byte == '\r';
    if (byte == Iac) {
        decoder.State = AfterIac;
    } else if (byte == '\r') {
        out += '\r';
    } else if (byte == '\n' || byte == '\0') {
        if (!afterCr && byte == '\n') {
            out += '\r';
        } else if (!afterCr) {
            out += '\0';
        }
    } else {
        out += static_cast<char>(byte);
    }
}

void TakeCommandByte(TelnetDecoder& decoder, unsigned char byte, std::string& out)
{
    switch (decoder.State) {
    case AfterIac:
        if (byte == Iac) {
            out += static_cast<char>(Iac);
            decoder.State = InData;
        } else if (byte == Sb) {
            decoder.State = InSubnegotiation;
        } else if (byte >= Will && byte <= Dont) {
            decoder.State = AfterNegotiation;
        } else {
            decoder.State = InData;
        }
        break;
    case AfterNegotiation:
        decoder.State = InData;
        break;
    case InSubnegotiation:
        decoder.State = byte == Iac ? AfterIacInSubnegotiation : InSubnegotiation;
        break;
    default: // AfterIacInSubnegotiation
        decoder.State = byte == Se ? InData : InSubnegotiation;
        break;
    }
}

} // namespace

std::string TelnetOffer()
{
    const unsigned char offer[] = {Iac, Will, OptionEcho,   Iac, Will, OptionSuppressGoAhead,
                                   Iac, Will, OptionBinary, Iac, Do,   OptionBinary};
    return std::string(reinterpret_cast<const char*>(offer), sizeof offer);
}

void DecodeTelnet(TelnetDecoder& decoder, std::string_view bytes, std::string& out)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (decoder.State == InData) {
            TakeDataByte(decoder, byte, out);
        } else {
            TakeCommandByte(decoder, byte, out);
        }
    }
}

void AppendTelnet(std::string& out, std::string_view text)
{
    for (const char c : text) {
        out += c;
        if (static_cast<unsigned char>(c) == Iac) {
            out += c;
        }
    }
}
