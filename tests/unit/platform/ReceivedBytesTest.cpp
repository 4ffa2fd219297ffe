// The line ends of the caller's bytes: each form of Enter is one character 13, NULs on their own
// are never keys, and a form split between two reads is still one Enter.
#include "platform/ReceivedBytes.h"

#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

const struct
{
    const char* Name;
    std::string Bytes;
    std::string Keys;
} EnterForms[] = {
    {"CR", "A\rB", "A\rB"},
    {"CR LF", "A\r\nB", "A\rB"},
    {"CR NUL", "A\r\0B"s, "A\rB"},
    {"lone LF", "A\nB", "A\rB"},
    {"NUL alone", "A\0B"s, "AB"},
    {"NULs only", "\0\0\0\0"s, ""},
    {"NUL padding after CR LF", "A\r\n\0\0B"s, "A\rB"},
    {"two CRs", "\r\r", "\r\r"},
    {"CR LF twice", "\r\n\r\n", "\r\r"},
    {"LF CR", "\n\r", "\r\r"},
    {"CR LF LF", "\r\n\n", "\r\r"},
    {"CR NUL NUL", "\r\0\0"s, "\r"},
    {"CR then a key", "\rX", "\rX"},
    {"other control bytes pass", "\x01\x1b\x7f\x13", "\x01\x1b\x7f\x13"},
    {"high bytes pass", "\x80\xff", "\x80\xff"},
};

} // namespace

TEST(CallerBytes, EachEnterFormIsOneCharacter13AndNulsAreDropped)
{
    for (const auto& c : EnterForms) {
        SCOPED_TRACE(c.Name);
        LineEnds ends;
        std::string received;
        AppendCallerBytes(ends, c.Bytes, received);
        EXPECT_EQ(received, c.Keys);
    }
}

// Every form cut anywhere, as a line delivers it in two reads: a CR at the end of one read and
// its LF or NUL at the start of the next are still one Enter.
TEST(CallerBytes, AFormSplitBetweenTwoReadsIsStillOneEnter)
{
    for (const auto& c : EnterForms) {
        for (std::size_t cut = 0; cut <= c.Bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.Name) + ", cut at " + std::to_string(cut));
            LineEnds ends;
            std::string received;
            AppendCallerBytes(ends, std::string_view(c.Bytes).substr(0, cut), received);
            AppendCallerBytes(ends, "", received);
            AppendCallerBytes(ends, std::string_view(c.Bytes).substr(cut), received);
            EXPECT_EQ(received, c.Keys);
        }
    }
}

TEST(CallerBytes, KeysAreTakenInOrder)
{
    std::string received = "Q\r";
    EXPECT_EQ(TakeReceivedByte(received), 'Q');
    EXPECT_EQ(TakeReceivedByte(received), '\r');
    EXPECT_EQ(TakeReceivedByte(received), 0);
}
