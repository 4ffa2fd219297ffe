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

void TakeCommandByte(TelnetDecoder& decoder, unsigned char byte, std::string& out);

void TakeCommandByte(TelnetDecoder& decoder, unsigned char byte, std::string& out)
{
    switch (decoder.State) {
    case AfterIac:
        if (byte == Iac) {
            const char data = static_cast<char>(Iac);
            AppendCallerBytes(decoder.Ends, std::string_view(&data, 1), out);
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
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (decoder.State != InData) {
            TakeCommandByte(decoder, static_cast<unsigned char>(bytes[at]), out);
            ++at;
            continue;
        }
        // The data up to the next command goes through in one run.
        std::size_t iac = bytes.find(static_cast<char>(Iac), at);
        if (iac == std::string_view::npos) {
            iac = bytes.size();
        }
        AppendCallerBytes(decoder.Ends, bytes.substr(at, iac - at), out);
        if (iac < bytes.size()) {
            decoder.State = AfterIac;
        }
        at = iac + 1;
    }
}

void AppendTelnet(std::string& out, std::string_view text)
{
    // The text up to and with each byte 255 goes out in one run, that byte once more after it.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t iac = text.find(static_cast<char>(Iac), at);
        if (iac == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, iac + 1 - at));
        out += static_cast<char>(Iac);
        at = iac + 1;
    }
}
