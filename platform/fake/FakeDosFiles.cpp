#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "platform/DosFiles.h"
#include "platform/Failures.h"

std::string HostPath(std::string_view dosPath)
{
    return {};
}

std::vector<std::string> ReadTextLines(std::string_view dosPath)
{
    return {};
}

void WriteTextFile(std::string_view dosPath, const std::vector<std::string>& lines)
{}

bool CreateTextFileExclusive(std::string_view dosPath, const std::vector<std::string>& lines)
{
    return {};
}

void WriteFileBytes(std::string_view dosPath, std::string_view bytes)
{}

bool FileExists(std::string_view dosPath)
{
    return {};
}

long FileLength(std::string_view dosPath)
{
    return {};
}

long OpenForByteAccess(std::string_view dosPath)
{
    return {};
}

void DeleteFile(std::string_view dosPath)
{}

std::string ReadFileBytes(std::string_view dosPath)
{
    return {};
}

std::string ReadRecord(std::string_view dosPath, long recordLength, long recordNumber)
{
    return {};
}

void WriteRecord(std::string_view dosPath, long recordLength, long recordNumber,
                 std::string_view record)
{}
