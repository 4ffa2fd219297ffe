// The temporary files that creating a file anew left behind when its program was killed.
#pragma once

#include <string_view>

// Removes the temporary files that programs killed while creating a file left in the directory.
// A temporary that a running program may still be writing stays; nothing here ever fails.
void RemoveLeftoverTemporaries(std::string_view dosDirectory);
