// The lines of a text file and back: CR LF written, LF (with or without a CR before it) read.
#include "platform/TextLines.h"

#include "platform/DosFiles.h"
#include "platform/Failures.h"

// Walks from one LF to the next. "a\r\nb" gives "a" and "b", "a\n" gives one line and not a second
// empty one, and no bytes give no lines.
std::vector<std::string> SplitTextLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // Taken before the CR is cut off, as the next line starts after the LF whatever the
        // shortened end is.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        end = end == std::string_view::npos ? bytes.size() : end;
        // An empty line has no byte of its own to look at; at the start of the text, end - 1 would
        // wrap around.
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = next;
    }
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

std::vector<std::string> AtLeast(std::vector<std::string> lines, std::size_t count,
                                 const std::string& path);

// Fewer lines than count are the run-time's "input past end of file".
std::vector<std::string> AtLeast(std::vector<std::string> lines, std::size_t count,
                                 const std::string& path)
{
    // A count of 0 accepts an empty file too.
    if (lines.size() < count) {
        RaiseRunTimeError(62, path, "input past end of file");
    }
    return lines;
}

} // namespace

std::vector<std::string> ReadLinesAtLeast(const std::string& path, std::size_t count)
{
    return AtLeast(ReadTextLines(path), count, path);
}

std::vector<std::string> ReadDropFileLines(const std::string& path, std::size_t count)
{
    std::vector<std::string> lines = AtLeast(ReadTextLines(path, LargestDropFile), count, path);
    for (std::string& line : lines) {
        // Only longer lines are resized, because resize would pad a shorter one with zero bytes.
        if (line.size() > LongestDropLine) {
            line.resize(LongestDropLine);
        }
    }
    return lines;
}
