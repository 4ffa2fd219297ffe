// The node configuration file _TANGLO.C01 to _TANGLO.C99: one 392-byte record per node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr long NodeConfigLength = 392;

struct NodeConfig
{
    std::string BbsName;           // 30
    std::string SysopFirstName;    // 20
    std::string SysopLastName;     // 20; character 176 when the sysop has no last name
    std::string DropFilePath;      // 75
    std::string GameDirPath;       // 75
    std::string LockedBaud;        // 10
    std::string AsciiBulletinPath; // 75
    std::string ColorBulletinPath; // 75
    std::int16_t BbsTypeCode = 0;  // type 1 to 16, plus 100 for a FOSSIL node
    std::string MaxBaud;           // 10
};

// "_TANGLO.C" and the node number with at least two digits.
std::string NodeConfigFileName(int node);

// The 392 bytes of the record: text blank-padded or cut, BbsTypeCode low byte first.
std::string EncodeNodeConfig(const NodeConfig& config);
// The fields of a record with trailing blanks removed (a short record reads as zero bytes).
NodeConfig DecodeNodeConfig(std::string_view record);

// Reads the named file's record (a file under 2 bytes is deleted and counts as not found).
bool LoadNodeConfigFile(std::string_view fileName, NodeConfig& config);
// LoadNodeConfigFile of NodeConfigFileName(node), in the current directory.
bool LoadNodeConfig(int node, NodeConfig& config);
// Replaces the node's file with exactly one 392-byte record.
void SaveNodeConfig(int node, const NodeConfig& config);

enum class NodeConfigSize
{
    NotInstalled, // fewer than 2 bytes
    OlderVersion, // 2 to 391 bytes
    Valid         // 392 or more
};
NodeConfigSize CheckNodeConfigSize(long length);
