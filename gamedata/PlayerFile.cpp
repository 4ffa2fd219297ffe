// The player file _TANGLO.PLA: 300 records of 29 bytes, record 1 the top score.
#include "gamedata/PlayerFile.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/DoorExits.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "platform/DosFiles.h"
#include "platform/RunTimeText.h"

namespace {

// Together with the 4 score bytes this makes up the 29 of PlayerRecordLength; it is also the
// offset of the score, so a change here would misread files already written.
constexpr std::size_t NameWidth = 25;
constexpr std::string_view FreeRecordMark = "EMPTY";

std::string PlayerFilePath(const GameRun& run);
std::string TrimTrailingBlanks(std::string_view text);

std::string PlayerFilePath(const GameRun& run)
{
    return run.Visit.GameDir + "_TANGLO.PLA";
}

// Steps back from the end over blanks only, so blanks inside a name stay and an all-blank text
// comes out empty.
std::string TrimTrailingBlanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') {
        --end;
    }
    return std::string(text.substr(0, end));
}

} // namespace

std::string EncodePlayerRecord(const PlayerRecord& record)
{
    std::string bytes = record.Name.substr(0, NameWidth);
    // Fills a short name up to the full width, so that the score starts at the same offset in
    // every record.
    bytes.resize(NameWidth, ' ');
    // Shifting the unsigned form keeps a negative score's bit pattern. A score of 300 (0x12C) is
    // stored as the bytes 2C 01 00 00.
    const auto score = static_cast<std::uint32_t>(record.Score);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((score >> shift) & 0xFF);
    }
    return bytes;
}

PlayerRecord DecodePlayerRecord(std::string_view bytes)
{
    std::string padded(bytes.substr(0, PlayerRecordLength));
    padded.resize(PlayerRecordLength, '\0');
    PlayerRecord record;
    // The name is shown to other callers, and a record written before may hold control bytes:
    // characters only, as the caller's name is at the visit's start, so that the caller finds
    // the record again.
    record.Name = PrintableText(padded.substr(0, NameWidth));
    std::uint32_t score = 0;
    for (int i = 3; i >= 0; --i) {
        score = (score << 8) | static_cast<unsigned char>(padded[NameWidth + i]);
    }
    record.Score = static_cast<std::int32_t>(score);
    return record;
}

PlayerRecord BestScoreRecord(std::string_view bytes)
{
    PlayerRecord best = DecodePlayerRecord(bytes);
    for (std::size_t r = 2; r <= PlayerRecordCount && (r - 1) * PlayerRecordLength < bytes.size();
         ++r) {
        const PlayerRecord record = DecodePlayerRecord(bytes.substr((r - 1) * PlayerRecordLength));
        if (record.Score > best.Score) {
            best = record;
        }
    }
    return best;
}

std::string ScoreText(std::int32_t score)
{
    // Widened first because the lowest 32-bit score has no positive counterpart in 32 bits, and
    // negating it would overflow.
    const std::int64_t wide = score;
    return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide);
}

void FindPlayer(GameRun& run)
{
    PlayerValues& player = run.Player;
    const std::string& callerName = run.Visit.CallerName;
    const std::string path = PlayerFilePath(run);
    // A caller's record holds the name cut to its 25 characters; only the whole stored name
    // identifies the caller, so a shorter name never takes over a longer one's record.
    const std::string wanted =
        TrimTrailingBlanks(std::string_view(callerName).substr(0, NameWidth));

    player.FoundRecord = 0;
    int firstFree = 0;
    const std::string bytes = ReadFileForRecords(path, LargestReadLength);
    const long lastRecord =
        static_cast<long>((bytes.size() + PlayerRecordLength - 1) / PlayerRecordLength);
    PlayerRecord found;
    for (long r = 2; r <= lastRecord; ++r) {
        const PlayerRecord record = DecodePlayerRecord(
            std::string_view(bytes).substr(static_cast<std::size_t>((r - 1) * PlayerRecordLength)));
        if (TrimTrailingBlanks(record.Name) == wanted) {
            player.FoundRecord = static_cast<int>(r);
            found = record;
        }
        // Only the whole name "EMPTY" marks a free record: a caller whose name merely begins
        // with it keeps the record.
        if (TrimTrailingBlanks(record.Name) == FreeRecordMark && firstFree == 0) {
            firstFree = static_cast<int>(r);
        }
    }

    if (player.FoundRecord == 0 && firstFree == 0) {
        ShowGameFull(run);
    }
    // Earlier versions wrote a caller's record before the top score, so a program cut off in
    // between left that caller's score above the top score: the top score is mended before the
    // visit shows it.
    const PlayerRecord best = BestScoreRecord(bytes);
    if (!bytes.empty() && best.Score > DecodePlayerRecord(bytes).Score) {
        WriteRecord(path, PlayerRecordLength, 1, EncodePlayerRecord(best));
    }
    if (player.FoundRecord == 0) {
        player.RecordNumber = firstFree;
        player.Score = 0;
        player.Name = callerName;
        WriteRecord(path, PlayerRecordLength, player.RecordNumber,
                    EncodePlayerRecord({callerName, 0}));
        return;
    }
    player.RecordNumber = player.FoundRecord;
    player.Name = TrimTrailingBlanks(found.Name);
    player.Score = found.Score;
}

void SavePlayer(GameRun& run)
{
    const PlayerValues& player = run.Player;
    // A run that has not looked the caller up holds no record to write.
    if (player.RecordNumber < 1) {
        return;
    }
    const std::string path = PlayerFilePath(run);
    const PlayerRecord caller{run.Visit.CallerName, player.Score};
    // The top score first: a program cut off between the two writes leaves it at or above
    // every caller's score (the caller's own record then keeps the score before this save).
    const PlayerRecord top = DecodePlayerRecord(ReadRecord(path, PlayerRecordLength, 1));
    if (player.Score > top.Score) {
        WriteRecord(path, PlayerRecordLength, 1, EncodePlayerRecord(caller));
    }
    // A record that holds the caller as saved already (a hand-over before anything was played)
    // is left alone: writing it would only wait for the disk.
    const std::string record = EncodePlayerRecord(caller);
    if (player.RecordNumber == 1 ||
        ReadRecord(path, PlayerRecordLength, player.RecordNumber) != record) {
        WriteRecord(path, PlayerRecordLength, player.RecordNumber, record);
    }
}

void ShowGameFull(GameRun& run)
{
    // The notice ends the visit without writing a file: it writes through the caller's output
    // alone, so that no time limit inside it leaves by a way out that would.
    run.EndReason = "game full";
    ClearScreen(run.Output, run.Visit);
    for (int i = 0; i < 12; ++i) {
        WriteTextLine(run.Output, run.Visit);
    }
    WriteColoured(run.Output, run.Visit,
                  CenterText("Sorry, Game Full!..Please Check Back Next Month!"),
                  Colour::BrightRed);
    ShowAndWait(3);
    CloseDoor(run);
}
