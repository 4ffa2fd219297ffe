// Word scrambling: a random arrangement of a word's letters that is never the word itself.
#include "gamedata/Scrambler.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "door/Dialogue.h"
#include "door/terminal/CallerOutput.h"
#include "gamedata/GameRun.h"
#include "platform/Clock.h"
#include "platform/RunTimeText.h"

namespace {

std::uint64_t MixBits(std::uint64_t value);
bool HasOtherArrangement(const std::string& word);
std::string DrawArrangement(GameRun& run, const std::string& word);
WordEntry& Word(GameRun& run, int n);

// The splitmix64 finaliser: every input bit reaches every output bit.
std::uint64_t MixBits(std::uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// False for a word of fewer than two characters or of one character repeated: every
// arrangement of such a word is the word itself.
bool HasOtherArrangement(const std::string& word)
{
    return word.find_first_not_of(word.empty() ? '\0' : word[0]) != std::string::npos;
}

// One pass: the characters drawn one by one from what is left of the word.
std::string DrawArrangement(GameRun& run, const std::string& word)
{
    std::string work = word;
    std::string result;
    for (;;) {
        run.ListingMode = Listing::Nonstop;
        const std::size_t m = work.size();
        if (m < 2) {
            break;
        }
        const auto r =
            static_cast<std::size_t>(NextRandom(run.Game.Random) * static_cast<double>(m));
        const std::size_t pick = r < m ? r : m - 1;
        result += work[pick];
        work.erase(pick, 1);
    }
    return result + work;
}

WordEntry& Word(GameRun& run, int n)
{
    return run.Game.Board.Words[static_cast<std::size_t>(n - 1)];
}

} // namespace

void SeedRandom(RandomSource& random, double timeOfDay)
{
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof timeOfDay);
    std::memcpy(&bits, &timeOfDay, sizeof bits);
    random.State = MixBits(bits ^ 0x9e3779b97f4a7c15ULL);
}

double NextRandom(RandomSource& random)
{
    random.State += 0x9e3779b97f4a7c15ULL;
    return static_cast<double>(MixBits(random.State) >> 11) * 0x1.0p-53;
}

void ScrambleWord(GameRun& run, int n)
{
    WordEntry& word = Word(run, n);
    std::string result = DrawArrangement(run, word.Answer);
    // A word without another arrangement keeps its one form instead of drawing for ever.
    while (result == word.Answer && HasOtherArrangement(word.Answer)) {
        result = DrawArrangement(run, word.Answer);
    }
    word.Scrambled = result;
}

void RescrambleWord(GameRun& run, int n)
{
    run.ListingMode = Listing::Nonstop;
    ClearScreen(run.Output, run.Visit);
    SeedRandom(run.Game.Random, TimeOfDay());
    for (int i = 0; i < 7; ++i) {
        WriteLine(run);
    }
    WriteColoured(run.Output, run.Visit, CenterText("Scrambling Word #" + DigitsText(n)),
                  Colour::BrightGreen);
    WriteLine(run);
    ScrambleWord(run, n);
}

void OfferRescramble(GameRun& run, int n)
{
    for (;;) {
        const WordEntry& word = Word(run, n);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, CenterText("Your Word - " + word.Answer),
                      Colour::Yellow);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, CenterText("Scrambled - " + word.Scrambled),
                      Colour::BrightCyan);
        WriteLine(run);
        WriteLine(run);
        WriteColoured(run.Output, run.Visit, CenterText("Scramble Word Again? [Y/N] -> "),
                      Colour::BrightGreen);
        SwitchColour(run.Output, run.Visit, Colour::BrightWhite);
        if (ReadKey(run, "") != "Y") {
            return;
        }
        RescrambleWord(run, n);
    }
}
