/*
 * Checks the telnet coding of the caller's line: the opening offer, the decoding of received bytes
 * and the escaping of sent ones. Decoding keeps its state in a TelnetDecoder and appends to the
 * text, so one decoder must follow a stream through all its reads.
 */
#include "platform/Telnet.h"

#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(Telnet, OffersEchoGoAheadAndBinary)
{
    // The s suffix keeps the zero bytes, where a plain literal would end the comparison early.
    EXPECT_EQ(TelnetOffer(), "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00"s);
}

TEST(Telnet, DecodesTheCallersBytes)
{
    // An LF is swallowed only directly after CR: in "\r\xff\xff\n" the 255 stands between, so the
    // LF becomes a second "\r".
    const struct
    {
        const char* Name;
        std::string Bytes;
        std::string Text;
    } Cases[] = {
        {"plain", "abc", "abc"},
        {"negotiation",
         "\xff\xfd\x01"
         "A\xff\xfe\x03"
         "B"s,
         "AB"},
        {"subnegotiation", "X\xff\xfa\x18\x00VT100\xff\xf0Y"s, "XY"},
        {"IAC inside subnegotiation", "\xff\xfa\x18\xff\xff\xff\xf0Z"s, "Z"},
        {"IAC IAC", "\xff\xffQ"s, "\xffQ"s},
        {"other command", "\xff\xf1K"s, "K"},
        {"CR LF", "A\r\nB", "A\rB"},
        {"CR NUL", "A\r\0B"s, "A\rB"},
        {"lone LF", "A\nB", "A\rB"},
        {"two Enters", "\r\n\r\n", "\r\r"},
        {"NUL alone", "A\0B"s, "AB"},
        {"CR, IAC IAC, LF", "\r\xff\xff\n"s, "\r\xff\r"s},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // A new decoder for each row, so no half-finished command or CR carries over.
        TelnetDecoder decoder;
        std::string text;
        DecodeTelnet(decoder, c.Bytes, text);
        EXPECT_EQ(text, c.Text);
    }
}

TEST(Telnet, CommandsAndLineEndsSplitAcrossReads)
{
    TelnetDecoder decoder;
    std::string text;
    // "\x01" and "B" are separate literals because a hex escape would take the B as a digit.
    for (const std::string& part : {"A\xff"s, "\xfb"s,
                                    "\x01"
                                    "B\r"s,
                                    "\nC\xff\xfa"s, "\x1f"s, "\x00\x50\xff"s,
                                    "\xf0"
                                    "D"s}) {
        DecodeTelnet(decoder, part, text);
    }
    EXPECT_EQ(text, "AB\rCD");
}

TEST(Telnet, DoublesByte255OnTheWayOut)
{
    std::string out = "x";
    AppendTelnet(out, "a\xff"
                      "b"s);
    EXPECT_EQ(out, "xa\xff\xff"
                   "b"s);
    AppendTelnet(out, "plain");
    EXPECT_EQ(out, "xa\xff\xff"
                   "bplain");
}
