// The node configuration record: its file name, its 392 bytes field by field, and the reading,
// writing and size test of the file.
#include "platform/crossing/NodeConfig.h"

#include "platform/DosFiles.h"
#include "platform/FileWrites.h"

namespace {

struct FieldPlace
{
    std::size_t Offset;
    std::size_t Width;
};

constexpr FieldPlace BbsNamePlace{0, 30};
constexpr FieldPlace SysopFirstNamePlace{30, 20};
constexpr FieldPlace SysopLastNamePlace{50, 20};
constexpr FieldPlace DropFilePathPlace{70, 75};
constexpr FieldPlace GameDirPathPlace{145, 75};
constexpr FieldPlace LockedBaudPlace{220, 10};
constexpr FieldPlace AsciiBulletinPathPlace{230, 75};
constexpr FieldPlace ColorBulletinPathPlace{305, 75};
constexpr std::size_t BbsTypeCodeOffset = 380;
constexpr FieldPlace MaxBaudPlace{382, 10};

void PutText(std::string& record, FieldPlace place, std::string_view text);
std::string TakeText(std::string_view record, FieldPlace place);

// The text blank-padded or cut to the field's width, in its place.
void PutText(std::string& record, FieldPlace place, std::string_view text)
{
    std::string field(text.substr(0, place.Width));
    field.resize(place.Width, ' ');
    record.replace(place.Offset, place.Width, field);
}

// The field's text without its trailing blanks. Zero bytes, which a record read past the end
// of a short file holds, count as blanks too, so that no path or name carries them.
std::string TakeText(std::string_view record, FieldPlace place)
{
    std::string field(record.substr(place.Offset, place.Width));
    const auto last = field.find_last_not_of(std::string_view(" \0", 2));
    field.erase(last == std::string::npos ? 0 : last + 1);
    return field;
}

} // namespace

std::string NodeConfigFileName(int node)
{
    const std::string digits = std::to_string(node);
    return (digits.size() < 2 ? "_TANGLO.C0" : "_TANGLO.C") + digits;
}

std::string EncodeNodeConfig(const NodeConfig& config)
{
    std::string record(NodeConfigLength, ' ');
    PutText(record, BbsNamePlace, config.BbsName);
    PutText(record, SysopFirstNamePlace, config.SysopFirstName);
    PutText(record, SysopLastNamePlace, config.SysopLastName);
    PutText(record, DropFilePathPlace, config.DropFilePath);
    PutText(record, GameDirPathPlace, config.GameDirPath);
    PutText(record, LockedBaudPlace, config.LockedBaud);
    PutText(record, AsciiBulletinPathPlace, config.AsciiBulletinPath);
    PutText(record, ColorBulletinPathPlace, config.ColorBulletinPath);
    const auto code = static_cast<std::uint16_t>(config.BbsTypeCode);
    record[BbsTypeCodeOffset] = static_cast<char>(code & 0xFF);
    record[BbsTypeCodeOffset + 1] = static_cast<char>(code >> 8);
    PutText(record, MaxBaudPlace, config.MaxBaud);
    return record;
}

NodeConfig DecodeNodeConfig(std::string_view bytes)
{
    std::string record(bytes.substr(0, NodeConfigLength));
    record.resize(NodeConfigLength, '\0');
    NodeConfig config;
    config.BbsName = TakeText(record, BbsNamePlace);
    config.SysopFirstName = TakeText(record, SysopFirstNamePlace);
    config.SysopLastName = TakeText(record, SysopLastNamePlace);
    config.DropFilePath = TakeText(record, DropFilePathPlace);
    config.GameDirPath = TakeText(record, GameDirPathPlace);
    config.LockedBaud = TakeText(record, LockedBaudPlace);
    config.AsciiBulletinPath = TakeText(record, AsciiBulletinPathPlace);
    config.ColorBulletinPath = TakeText(record, ColorBulletinPathPlace);
    const auto low = static_cast<unsigned char>(record[BbsTypeCodeOffset]);
    const auto high = static_cast<unsigned char>(record[BbsTypeCodeOffset + 1]);
    config.BbsTypeCode = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    config.MaxBaud = TakeText(record, MaxBaudPlace);
    return config;
}

bool LoadNodeConfigFile(std::string_view fileName, NodeConfig& config)
{
    if (OpenForByteAccess(fileName) < 2) {
        DeleteFile(fileName);
        return false;
    }
    config = DecodeNodeConfig(ReadRecord(fileName, NodeConfigLength, 1));
    return true;
}

bool LoadNodeConfig(int node, NodeConfig& config)
{
    return LoadNodeConfigFile(NodeConfigFileName(node), config);
}

void SaveNodeConfig(int node, const NodeConfig& config)
{
    // The file is replaced in one step, so it is never missing or half-written in between and
    // nothing of a longer old file survives.
    WriteFileBytes(NodeConfigFileName(node), EncodeNodeConfig(config), FileLife::GameData);
}

NodeConfigSize CheckNodeConfigSize(long length)
{
    if (length < 2) {
        return NodeConfigSize::NotInstalled;
    }
    if (length < NodeConfigLength) {
        return NodeConfigSize::OlderVersion;
    }
    return NodeConfigSize::Valid;
}
