// The run-time's reading of numbers and fields, which every text file of the door goes
// through: VAL and the field read of each line, and the text form of the number read.
#include <cmath>
#include <limits>
#include <string>

#include "platform/RunTimeText.h"
#include "platform/TextLines.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

void CheckNumber(std::string_view text);
void CheckField(std::string_view line);

void CheckNumber(std::string_view text)
{
    const double value = Val(text);
    const double largest = std::numeric_limits<float>::max();
    CheckFinding(std::isfinite(value) && std::fabs(value) <= largest,
                 "VAL gave a number beyond single precision");
    // The text form holds 7 significant digits, so read back it is the number within that.
    const std::string shown = NumberText(value);
    const double back = Val(shown);
    CheckFinding(std::fabs(back - value) <= std::fabs(value) * 1e-6 + 1e-44,
                 "the text form of a number read back as another number");
    CheckFinding(NumberFileText(value) == shown + " ", "a number's file form is not its text");
}

void CheckField(std::string_view line)
{
    const std::string field = FieldRead(line);
    CheckFinding(field.size() <= line.size(), "a field longer than its line");
    CheckFinding(line.find(field) != std::string_view::npos, "a field that is not in its line");
    CheckNumber(field);
}

} // namespace

void FuzzRunTimeText(std::string_view input)
{
    CheckNumber(input);
    for (const std::string& line : SplitTextLines(input)) {
        CheckNumber(line);
        CheckField(line);
    }
}
