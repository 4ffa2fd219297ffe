// Telnet decoding of the caller's bytes on a telnet line. The bytes arrive in pieces of any
// size, so a piece's end must never change what comes out; and any text the door sends, coded
// for telnet, must decode to itself when it holds no line end or zero byte (which the decoding
// turns into Enter or drops).
#include <string>

#include "platform/Telnet.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

std::string DecodedWhole(std::string_view bytes);
std::string DecodedInPieces(std::string_view bytes, std::size_t pieceLength);

std::string DecodedWhole(std::string_view bytes)
{
    TelnetDecoder decoder;
    std::string out;
    DecodeTelnet(decoder, bytes, out);
    return out;
}

std::string DecodedInPieces(std::string_view bytes, std::size_t pieceLength)
{
    TelnetDecoder decoder;
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += pieceLength) {
        DecodeTelnet(decoder, bytes.substr(at, pieceLength), out);
    }
    return out;
}

} // namespace

void FuzzTelnet(std::string_view input)
{
    const std::string whole = DecodedWhole(input);
    CheckFinding(whole.size() <= input.size(), "decoding made more bytes than it was given");
    for (const std::size_t pieceLength : {1, 2, 3, 7}) {
        CheckFinding(DecodedInPieces(input, pieceLength) == whole,
                     "the pieces the bytes arrived in changed what was decoded");
    }

    std::string text;
    for (const char c : input) {
        if (c != '\r' && c != '\n' && c != '\0') {
            text += c;
        }
    }
    std::string sent;
    AppendTelnet(sent, text);
    CheckFinding(DecodedWhole(sent) == text, "text sent over telnet did not decode to itself");
}
