// A copy of the text sent to the caller's line, bounded.
#include "platform/SentTextCopy.h"

void AppendSentText(SentTextCopy& copy, std::string_view text)
{
    if (copy.Most == 0) {
        return;
    }
    copy.Text.append(text);
    if (copy.Text.size() <= copy.Most) {
        return;
    }
    // Half of the bound is let go at once, so that a long run of output is not cut at every send.
    const std::size_t keep = copy.Most / 2;
    const std::size_t lineStart = copy.Text.find('\n', copy.Text.size() - keep);
    copy.Text.erase(0, lineStart == std::string::npos ? copy.Text.size() : lineStart + 1);
}
