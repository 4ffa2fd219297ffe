// The lines of a text file, as every text file of the door is read: a line ends at LF, a CR
// before it is dropped. Lines written back must read as the same lines.
#include <string>
#include <vector>

#include "platform/TextLines.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

void FuzzTextLines(std::string_view input)
{
    const std::vector<std::string> lines = SplitTextLines(input);
    std::size_t lineEnds = 0;
    for (const char c : input) {
        lineEnds += c == '\n' ? 1 : 0;
    }
    const bool lastLineOpen = !input.empty() && input.back() != '\n';
    CheckFinding(lines.size() == lineEnds + (lastLineOpen ? 1 : 0),
                 "not one line for each line end and an unended last line");
    for (const std::string& line : lines) {
        CheckFinding(line.find('\n') == std::string::npos, "a line holds a line end");
    }
    CheckFinding(SplitTextLines(JoinTextLines(lines)) == lines,
                 "lines written and read back are other lines");
}
