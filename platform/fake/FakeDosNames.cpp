// The stand-in DOS names: the key of the file in memory is its host path.
#include <string>

#include "platform/DosNames.h"
#include "platform/fake/FakeFiles.h"

std::string HostPath(std::string_view dosPath)
{
    return fake::AbsoluteKey(dosPath);
}
