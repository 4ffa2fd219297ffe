// A sysop's visit in the maintenance program on the fake caller's line: a game of three sample
// levels, scores for the sysop and one other caller, a door sysop in the date file and a small
// maintenance help file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/GameFixture.h"
#include "maintenance/MaintenanceMenu.h"
#include "platform/Failures.h"
#include "platform/fake/FakePlatform.h"

class MaintenanceFixture : public GameFixture
{
  protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Run.Visit.StartParam = "_TANGLO.C01";
        Run.Visit.VisitEndTime = 46800;
        PutLines("TANGLO-S.HLP", {".Maintenance", "Press |1| to reset the game."});
        for (int level = 1; level <= 3; ++level) {
            PutLines("_TANGLO.LV" + std::to_string(level), LevelLines(BoardOfLevel(level)));
        }
        PutPlayers({{"JOHN DOE", 40}, {"JOHN DOE", 40}, {"MARY", 25}});
        PutLines("_TANGLO.DAT", {"01-15-1995", "OLD SYSOP"});
        Run.Player = PlayerValues{"JOHN DOE", 40, 2, 2};
    }

    // Sample words of the level ("WORDA2" and so on) with champions and earlier guesses.
    static LevelBoard BoardOfLevel(int level)
    {
        LevelBoard board = SampleBoard();
        for (WordEntry& word : board.Words) {
            word.Answer += std::to_string(level);
            word.Scrambled += std::to_string(level);
            word.Champion = "MARY";
            word.PreviousWord = "OLDWORD";
            word.LastGuesser = "ANN";
            word.LastGuessDate = "01-02-1995";
        }
        return board;
    }

    // Runs the maintenance program on what the caller types until it starts another program;
    // nothing when the visit ended in another way.
    std::optional<fake::ProgramStarted> Maintain(std::string_view keys)
    {
        Type(keys);
        try {
            RunMaintenance(Run);
        } catch (const fake::ProgramStarted& started) {
            return started;
        } catch (const ProgramEnd&) {
        } catch (const fake::InputExhausted&) {
        }
        return std::nullopt;
    }

    // The sysop's colour of a colour of the table.
    static int LocalFore(const GameRun& run, Colour colour)
    {
        return run.Output.ColourTable[static_cast<std::size_t>(colour)].LocalFore;
    }

    // The colour of a character of the sysop's screen (both 1-based).
    static int ForeAt(int row, int column)
    {
        return LocalScreen()
            .Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
            .Fore;
    }

    // The game's data files as they stand.
    static std::map<std::string, std::optional<std::string>> DataFiles()
    {
        std::map<std::string, std::optional<std::string>> files;
        for (const char* name :
             {"_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3", "_TANGLO.PLA", "_TANGLO.DAT"}) {
            files[name] = File(name);
        }
        return files;
    }
};
