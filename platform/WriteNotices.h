// The sysop's notices for a directory or file that this program's user cannot write.
#pragma once

#include <string>
#include <string_view>

// One line for the sysop when this program's user cannot create files in the directory: it
// names the directory and the user, and says what to do; empty when files can be created.
std::string DirectoryWriteNotice(std::string_view dosDirectory);

// The same for a file that could not be used: the directory's notice when files cannot be
// created there, else, for a file of that directory that the user may not write, one that names
// the file.
std::string FileWriteNotice(std::string_view file, std::string_view dosDirectory);
