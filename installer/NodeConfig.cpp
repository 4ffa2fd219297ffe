#pragma GCC diagnostic ignored "-Wunused-parameter"
// Placeholder bodies until the module is written.
#include "installer/NodeConfig.h"

#include "platform/Failures.h"

std::string NodeConfigFileName(int node)
{
    return {};
}

std::string EncodeNodeConfig(const NodeConfig& config)
{
    return {};
}

NodeConfig DecodeNodeConfig(std::string_view record)
{
    return {};
}

bool LoadNodeConfigFile(std::string_view fileName, NodeConfig& config)
{
    // An empty initialiser makes the bool false, and config keeps what the caller had in it.
    return {};
}

bool LoadNodeConfig(int node, NodeConfig& config)
{
    return {};
}

void SaveNodeConfig(int node, const NodeConfig& config)
{}

NodeConfigSize CheckNodeConfigSize(long length)
{
    return {};
}
