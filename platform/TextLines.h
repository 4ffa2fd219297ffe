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
