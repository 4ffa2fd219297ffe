// The lines of a text file and back: CR LF written, LF (with or without a CR before it) read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of the bytes: a line ends at LF and one CR before it is dropped; a last line
// without a line end counts (a CR at the very end is dropped as well).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The lines, each ended by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);

// The lines of a text file, of which at least count must be there; fewer are the run-time's
// "input past end of file" (error 62) on that file.
std::vector<std::string> ReadLinesAtLeast(const std::string& path, std::size_t count);

// A drop file (DOOR.SYS, DORINFO, DOOR32.SYS, CHAIN.TXT) is a few dozen short lines, a few kB:
// only its first 64 kB are read, and what lies past them counts as not there.
constexpr long LargestDropFile = 64 * 1024;
// The longest line of a drop file that is kept: the width of a screen's line. The rest of a
// longer line is dropped where it is read, so that no text from outside grows the files that
// carry it on (the game lock, a converted drop file) past what their readers take.
constexpr std::size_t LongestDropLine = 79;

// The lines of a drop file, within those bounds; at least count must be there, as for
// ReadLinesAtLeast.
std::vector<std::string> ReadDropFileLines(const std::string& path, std::size_t count = 0);
