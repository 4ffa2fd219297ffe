// File names that the programs build from outside text (a drop file's field, a name read from a
// data file): such a name only ever names a file of its own directory.
#pragma once

#include <string>
#include <string_view>

// Whether the name names a file in its directory and nowhere else: not empty, no drive (":"),
// no separator ("\" or "/"), not "." or "..", and no zero byte, which would end the name short
// where the host reads it.
bool IsPlainFileName(std::string_view name);

// The DOS path of the named file in the directory (which ends in its separator). A name that is
// not a plain file name is a file that does not exist: run-time error 53, as for a missing one.
std::string FileInDirectory(std::string_view dosDirectory, std::string_view name);

// Everything up to and including the last separator ("\" or "/"); empty for a bare name.
std::string DirectoryPart(std::string_view path);
