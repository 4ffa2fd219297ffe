// A copy of the text sent to the caller's line, as the serial-port kit and its stand-in keep it
// for a door that may have to send a screen again in the other code page.
#pragma once

#include <string>
#include <string_view>

struct SentTextCopy
{
    // The text as the door gave it (code page 437, before its UTF-8 form).
    std::string Text;
    // At most this many bytes are kept; 0: no copy is kept.
    std::size_t Most = 0;
};

// Appends the text sent to the copy, when one is kept. Past its bound the copy loses its oldest
// lines: what is left begins at the start of a line.
void AppendSentText(SentTextCopy& copy, std::string_view text);
