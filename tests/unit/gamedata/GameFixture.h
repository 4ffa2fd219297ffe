// The door's remote visit (door/DoorFixture.h) made a game visit for the game's unit tests:
// plain colours, so that what the caller is sent reads as text, no page pauses, and helpers to
// lay out and read back the game's files in C:\GAME\; with the table of hostile names
// (door/HostileNames.h) that the game's tests show.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "door/DoorFixture.h"
#include "door/HostileNames.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRecords.h"
#include "gamedata/GameRun.h"
#include "gamedata/GameWork.h"
#include "gamedata/NewGame.h"
#include "gamedata/PlayerFile.h"
#include "platform/Clock.h"
#include "platform/fake/FakePlatform.h"

// The door fixture's set-up of a remote visit, taken over without the fixture's own helpers,
// whose names the maintenance program's tests use for helpers of their own: a game's run, with
// the game's work registered in place of the fixture's stand-in.
class DoorVisitSetUp final : public DoorFixture
{
  public:
    GameRun TakeRun()
    {
        DoorFixture::SetUp();
        GameRun run;
        static_cast<DoorRun&>(run) = std::move(Run);
        RegisterGameWork(run);
        // As read at the start of the visit: the date file was saved today, so that an orderly
        // exit needs no monthly reset.
        run.Game.Dates.LastSaveDate = TodayDate();
        run.Game.Dates.Loaded = true;
        return run;
    }

  private:
    void TestBody() override
    {}
};

inline std::string Sorted(std::string text)
{
    std::sort(text.begin(), text.end());
    return text;
}

class GameFixture : public ::testing::Test
{
  protected:
    // One case of a table gets what a test of its own gets when it declares one of these at its
    // top: a fresh platform and the test's fixture set up on it again.
    class FreshVisit : public fake::FreshCase
    {
      public:
        explicit FreshVisit(GameFixture& fixture) : FreshCase([&fixture] { fixture.SetUp(); })
        {}
    };

    void SetUp() override
    {
        Run = DoorVisitSetUp{}.TakeRun();
        VisitState& visit = Run.Visit;
        visit.GraphicsMode = "NG";
        visit.Drop.GraphicsCode = "NG";
        // A screen length the page pause never reaches.
        visit.Drop.ScreenLength = "0";
        visit.RuleLine = std::string(79, '-');
        visit.VisitEndTime = TimeOfDay() + 36000;
        UsePlainColours(Run.Output);
        fake::TakeSentBytes();
    }

    static std::string Path(std::string_view name)
    {
        return "C:\\GAME\\" + std::string(name);
    }

    static std::optional<std::string> File(std::string_view name)
    {
        return fake::GetFile(Path(name));
    }

    // The lines of a text file, split at CR LF.
    static std::vector<std::string> Lines(std::string_view name)
    {
        std::vector<std::string> lines;
        const std::string bytes = File(name).value_or("");
        std::size_t start = 0;
        for (auto end = bytes.find("\r\n"); end != std::string::npos;
             end = bytes.find("\r\n", start)) {
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_EQ(start, bytes.size()) << name << " does not end with CR LF";
        return lines;
    }

    static void PutLines(std::string_view name, const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        fake::PutFile(Path(name), bytes);
    }

    // A player file of 300 records: the given ones from record 1 on, free records after them.
    static void PutPlayers(const std::vector<PlayerRecord>& first)
    {
        std::string bytes;
        for (int r = 1; r <= PlayerRecordCount; ++r) {
            const auto index = static_cast<std::size_t>(r - 1);
            bytes +=
                EncodePlayerRecord(index < first.size() ? first[index] : PlayerRecord{"EMPTY", 0});
        }
        fake::PutFile(Path("_TANGLO.PLA"), bytes);
    }

    static PlayerRecord Player(int recordNumber)
    {
        const std::string bytes = File("_TANGLO.PLA").value_or("");
        const auto offset = static_cast<std::size_t>((recordNumber - 1) * PlayerRecordLength);
        EXPECT_LE(offset + PlayerRecordLength, bytes.size());
        return DecodePlayerRecord(std::string_view(bytes).substr(std::min(offset, bytes.size())));
    }

    // The player file of a new game: no top score, then 299 free records.
    static std::string FreshPlayerFile()
    {
        std::string bytes = EncodePlayerRecord({"NO TOP SCORE", 0});
        for (int r = 2; r <= PlayerRecordCount; ++r) {
            bytes += EncodePlayerRecord({"EMPTY", 0});
        }
        return bytes;
    }

    // Whether the level file holds the level's seed words as a new game of that date writes
    // them: each scrambled, nobody's yet.
    static bool IsSeededLevel(int level, std::string_view date)
    {
        const std::vector<std::string> lines = Lines("_TANGLO.LV" + std::to_string(level));
        if (lines.size() != 92 || lines[0] != "\x07" || lines[1] != "\xFF") {
            return false;
        }
        for (std::size_t k = 0; k < 15; ++k) {
            const std::string seed(SeedWordList[15 * static_cast<std::size_t>(level - 1) + k]);
            const std::vector<std::string> word(lines.begin() + static_cast<long>(6 * k + 2),
                                                lines.begin() + static_cast<long>(6 * k + 8));
            if (word[0] != seed || word[1] == seed || Sorted(word[1]) != Sorted(seed) ||
                word[2] != "NO ONE" || word[3] != "NONE" || word[4] != "NO ONE" ||
                word[5] != date) {
                return false;
            }
        }
        return true;
    }

    // A board of fifteen words "WORDA".."WORDO" level-wide, champions "NO ONE".
    static LevelBoard SampleBoard()
    {
        LevelBoard board;
        for (std::size_t k = 0; k < board.Words.size(); ++k) {
            WordEntry& word = board.Words[k];
            const char letter = static_cast<char>('A' + k);
            word.Answer = std::string("WORD") + letter;
            word.Scrambled = std::string(1, letter) + "DROW";
            word.Champion = "NO ONE";
            word.PreviousWord = "NONE";
            word.LastGuesser = "NO ONE";
            word.LastGuessDate = "01-01-1995";
        }
        return board;
    }

    // The level file of a board, as the game writes it.
    static std::vector<std::string> LevelLines(const LevelBoard& board)
    {
        std::vector<std::string> lines = {board.HeaderLine, "\xFF"};
        for (const WordEntry& word : board.Words) {
            for (const std::string* field :
                 {&word.Answer, &word.Scrambled, &word.Champion, &word.PreviousWord,
                  &word.LastGuesser, &word.LastGuessDate}) {
                lines.push_back(*field);
            }
        }
        return lines;
    }

    static void Type(std::string_view bytes)
    {
        fake::TypeCallerBytes(bytes);
    }

    static std::string Sent()
    {
        return fake::TakeSentBytes();
    }

    GameRun Run;
};
