// The choice of a new word for one of a level's 15: the lengths each level allows, the checks
// of the word typed, the question of its spelling and the word's installation.
#include "gamedata/WordChoice.h"

#include "door/Dialogue.h"
#include "door/DoorEvents.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "gamedata/Scrambler.h"
#include "platform/Clock.h"
#include "platform/RunTimeText.h"

namespace {

constexpr double RefusalSeconds = 2;

void WritePlaced(GameRun& run, std::string_view text, Colour colour, TextPlacement placement);

void WritePlaced(GameRun& run, std::string_view text, Colour colour, TextPlacement placement)
{
    WriteColoured(run.Output, run.Visit,
                  placement == TextPlacement::Centred ? CenterText(text) : std::string(text),
                  colour);
}

} // namespace

const WordLengths& LevelWordLengths(int level)
{
    // Static storage keeps the returned reference, and the text views inside each entry, valid for
    // the rest of the run.
    static const WordLengths Levels[] = {
        {"5-7", 5, 7, "WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"},
        {"8-11", 8, 11, "WORD MUST BE BETWEEN 8 and 11 CHARACTERS!"},
        {"12-15", 12, 15, "WORD MUST BE BETWEEN 12 and 15 CHARACTERS!"}};
    // Level 3 reads index 2; 0 or 4 falls back to index 0 instead of reading outside the table.
    return Levels[level >= 1 && level <= 3 ? level - 1 : 0];
}

std::string ReadWordTyped(GameRun& run)
{
    return PrintableText(ReadLine(run, ""));
}

bool RefuseWord(GameRun& run, std::string_view word, const WordLengths& lengths,
                TextPlacement placement)
{
    std::string_view refusal;
    // The space is tested before the length: "AB CD" has 5 characters and would pass level 1's
    // range. An empty word holds no space and gets the length refusal.
    if (word.find(' ') != std::string_view::npos) {
        refusal = "SINGLE WORDS ONLY...NO SPACES!";
    } else if (word.size() < lengths.Shortest || word.size() > lengths.Longest) {
        refusal = lengths.Refusal;
    } else {
        return false;
    }
    WritePlaced(run, refusal, Colour::BrightRed, placement);
    WaitSeconds(run, RefusalSeconds);
    return true;
}

bool ConfirmSpelling(GameRun& run, std::string_view word, TextPlacement placement)
{
    WriteLine(run);
    WritePlaced(run, "Is " + std::string(word) + " Spelled Correctly? [Y/N] ", Colour::Yellow,
                placement);
    // Any answer other than "Y" counts as no.
    return ReadKey(run, "") == "Y";
}

void InstallNewWord(GameRun& run, int n, const std::string& word)
{
    // The caller must keep n within 1 to 15, as nothing here checks it: 15 gives index 14, while 0
    // would wrap to a huge index.
    WordEntry& entry = run.Game.Board.Words[static_cast<std::size_t>(n - 1)];
    // Stored before the scrambling below, which reads Answer from this same entry.
    entry.Answer = word;
    entry.Champion = run.Visit.CallerName;
    entry.LastGuessDate = TodayDate();
    // The first scramble comes before the offer, which shows Scrambled before it asks and would
    // otherwise show the replaced word's letters.
    RescrambleWord(run, n);
    OfferRescramble(run, n);
}
