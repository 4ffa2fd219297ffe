// DOS names of files and directories (X:\DIR\NAME) turned into the host's paths.
#pragma once

#include <string>
#include <string_view>

// The host path for a DOS path (X:\DIR\NAME, a host path beginning with "/", or a relative
// name). Components are matched without regard to case; a missing component keeps its spelling.
std::string HostPath(std::string_view dosPath);
