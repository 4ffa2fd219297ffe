// The run-time's text form of numbers, VAL, and the field read of text files.
#include "platform/RunTimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Failures.h"

namespace {

// Serves twice: it sets how many digits a value is rounded to, and NumberText uses it as the limit
// on digit places before it turns to the scaled form.
constexpr int SignificantDigits = 7;

// The value is the digits with a point after the first one, times ten to Exponent: 42 is "42" with
// 1, 1200 is "12" with 3, 0.05 is "5" with -2.
struct DecimalDigits
{
    std::string Digits; // significant digits, no trailing zeros
    int Exponent = 0;   // power of ten of the first digit
};

DecimalDigits RoundToDigits(float magnitude);
std::string FixedForm(const DecimalDigits& number);
std::string ScaledForm(const DecimalDigits& number);
bool IsBlank(char c);
std::size_t DigitsEnd(std::string_view text, std::size_t at);
std::size_t NumberEnd(std::string_view text, std::size_t at);

// Rounds to 7 significant digits and drops the trailing zeros.
DecimalDigits RoundToDigits(float magnitude)
{
    char buffer[32];
    // The precision of %e counts the digits after the point, so one less than the total is asked
    // for. A carry in rounding is already in the exponent that is read back from this text.
    std::snprintf(buffer, sizeof buffer, "%.*e", SignificantDigits - 1,
                  static_cast<double>(magnitude));
    std::string text = buffer; // d.dddddde+XX
    DecimalDigits number;
    number.Digits = text.substr(0, 1) + text.substr(2, SignificantDigits - 1);
    number.Exponent = std::atoi(text.c_str() + text.find('e') + 1);
    // One digit is kept in any case, since both forms need a first digit.
    while (number.Digits.size() > 1 && number.Digits.back() == '0') {
        number.Digits.pop_back();
    }
    return number;
}

// The unscaled form; a value below 1 has no leading zero (".5").
std::string FixedForm(const DecimalDigits& number)
{
    const int count = static_cast<int>(number.Digits.size());
    if (number.Exponent < 0) {
        // 0.05 has exponent -2, so one zero goes between the point and the 5.
        return "." + std::string(-number.Exponent - 1, '0') + number.Digits;
    }
    if (count <= number.Exponent + 1) {
        // The zeros dropped in rounding come back here: "12" with exponent 3 gets two and reads
        // 1200.
        return number.Digits + std::string(number.Exponent + 1 - count, '0');
    }
    return number.Digits.substr(0, number.Exponent + 1) + "." +
           number.Digits.substr(number.Exponent + 1);
}

// The scaled form, such as 1.234568E+07 or 1E-08.
std::string ScaledForm(const DecimalDigits& number)
{
    std::string text = number.Digits.substr(0, 1);
    if (number.Digits.size() > 1) {
        text += "." + number.Digits.substr(1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", number.Exponent < 0 ? '-' : '+',
                  std::abs(number.Exponent));
    return text + exponent;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns `at` unchanged when no digit stands there, which is how NumberEnd tells an empty run of
// digits.
std::size_t DigitsEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at;
}

// The end of the longest decimal number that starts at `at`; `at` itself when there is none.
std::size_t NumberEnd(std::string_view text, std::size_t at)
{
    std::size_t pos = at;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const std::size_t integerEnd = DigitsEnd(text, pos);
    std::size_t end = integerEnd;
    bool anyDigit = integerEnd > pos;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = DigitsEnd(text, end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    // A sign or a point alone is no number; `at` is returned, not the place after the sign, so
    // that Val sees an empty range.
    if (!anyDigit) {
        return at;
    }
    if (end < text.size() &&
        (text[end] == 'E' || text[end] == 'e' || text[end] == 'D' || text[end] == 'd')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponentEnd = DigitsEnd(text, exponent);
        // The exponent letter counts only when a digit follows it: "7E" and "7E+" both end after
        // the 7.
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    return end;
}

} // namespace

std::string NumberText(double value)
{
    const double largest = std::numeric_limits<float>::max();
    // Clamped before the cast, because converting a double beyond float's range is undefined.
    const float single = static_cast<float>(std::clamp(value, -largest, largest));
    // Tested after the cast, so a value too small for single precision, such as 1E-50, also prints
    // as zero. NaN stops here too, as RoundToDigits can only take apart a finite number's text.
    if (single == 0.0f || std::isnan(single)) {
        return " 0";
    }
    const std::string sign = single < 0 ? "-" : " ";
    const DecimalDigits number = RoundToDigits(std::fabs(single));
    // Unscaled while it needs no more than 7 digit places (.0000001 still is, 1E-08 is not).
    const int places = number.Exponent < 0
                           ? -number.Exponent - 1 + static_cast<int>(number.Digits.size())
                           : std::max(number.Exponent + 1, static_cast<int>(number.Digits.size()));
    // Below 1 the zeros after the point count as places: 0.01234567 needs 1 + 7 = 8 and becomes
    // 1.234567E-02. From 1 up, the zeros before the point count: 10000000 has one digit but needs
    // 8 places, so it becomes 1E+07.
    if (places <= SignificantDigits) {
        return sign + FixedForm(number);
    }
    return sign + ScaledForm(number);
}

std::string NumberFileText(double value)
{
    return NumberText(value) + " ";
}

double Val(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    const std::size_t end = NumberEnd(text, start);
    if (end == start) {
        return 0;
    }
    // The copy ends exactly where the number does and gives strtod its closing NUL; it also lets
    // the exponent letter D, which strtod does not know, be turned into E.
    std::string number(text.substr(start, end - start));
    for (char& c : number) {
        if (c == 'D' || c == 'd') {
            c = 'E';
        }
    }
    // Beyond single precision the run-time stops at its largest value; never infinity.
    const double largest = std::numeric_limits<float>::max();
    // strtod gives infinity for a number beyond double, and the clamp brings that down as well.
    // The result is not rounded to single precision.
    return std::clamp(std::strtod(number.c_str(), nullptr), -largest, largest);
}

std::string FieldRead(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    if (start < line.size() && line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        // Without a closing quote the field runs to the end of the line. Blanks inside the quotes
        // are kept, unlike those around an unquoted field.
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        return std::string(line.substr(start + 1, end - start - 1));
    }
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos) {
        end = line.size();
    }
    // As the run-time's field read, blanks before the comma or line end are not part of it.
    while (end > start && IsBlank(line[end - 1])) {
        --end;
    }
    return std::string(line.substr(start, end - start));
}

std::string DigitsText(long value)
{
    return std::to_string(value);
}

std::string UpperCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string PrintableText(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown) {
        // Compared as unsigned, because where char is signed the bytes from 128 up would be
        // negative and turn into "?".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            c = '?';
        }
    }
    return shown;
}

bool BeginsWith(std::string_view text, std::string_view start)
{
    // substr stops at the end of the text, so a text shorter than start compares unequal; an empty
    // start matches any text.
    return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view ending)
{
    // The size test must come first: without it the subtraction would wrap round and substr would
    // throw.
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

std::int32_t WholeNumber(double value, std::string_view what)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding, so 2147483647.4 still fits and 2147483647.5 does not.
    // Written as a negation so that NaN, which fails both comparisons, counts as overflow and
    // never reaches the cast.
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) {
        RaiseRunTimeError(6, what, "overflow");
    }
    return static_cast<std::int32_t>(rounded);
}
