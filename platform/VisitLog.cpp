// The lines of the visit log and the name of the log's older part.
#include "platform/VisitLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/CodePage437.h"
#include "platform/RunTimeText.h"

std::string VisitLogLine(const LogStamp& stamp, int node, std::string_view program,
                         std::string_view text)
{
    const std::string& day = stamp.Date;
    // Rounded down first, so that 59.9 seconds stay 59; a negative time counts as midnight.
    const long seconds = std::lround(std::floor(std::max(0.0, stamp.TimeOfDay)));
    // The sign is printed apart from the size, so that -1800 seconds become -0030 and keep their
    // minus.
    const long zoneMinutes = std::labs(stamp.ZoneOffset) / 60;
    char clock[48];
    // The remainders hold each clock and zone field to two digits, which keeps the text within the
    // buffer whatever the stamp says.
    std::snprintf(clock, sizeof clock, "%02ld:%02ld:%02ld %c%02ld%02ld pid %ld",
                  seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                  stamp.ZoneOffset < 0 ? '-' : '+', zoneMinutes / 60 % 100, zoneMinutes % 60,
                  stamp.ProcessId);
    // "01-03-2027" becomes "2027-01-03"; a date of another length goes in as it is.
    std::string line = day.size() == 10 ? day.substr(6, 4) + "-" + day.substr(0, 5) : day;
    line += " ";
    line += clock;
    line += node > 0 ? " node " + std::to_string(node) : " node -";
    line += " ";
    AppendCp437AsUtf8(line, PrintableText(program));
    line += " ";
    AppendCp437AsUtf8(line, PrintableText(text));
    line += "\n";
    return line;
}

std::string OldLogPath(std::string_view path)
{
    const std::string name(path);
    // The length is tested first, as the subtraction would wrap around for a shorter name.
    if (name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".LOG") {
        return name.substr(0, name.size() - 4) + ".OLD";
    }
    return name + ".OLD";
}
