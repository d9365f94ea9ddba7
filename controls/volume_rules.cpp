/*
 * Turns typed volume text into a number, and a volume back into percentage text, with no say for
 * the process locale. Text that may hold a percent sign has to pass through clean_volume_text
 * first, since read_volume_number rejects one. The reader checks the syntax itself and leaves only
 * the value to strtod_l. Its result is neither scaled nor clamped: "150" gives 150.0, and "inf"
 * gives infinity. The one piece of shared state is the C locale object, made on first use.
 */
#include "controls/volume_rules.h"

#include <locale.h>
#include <stdlib.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif

#include <cmath>

#include "startup/failure.h"

namespace purrl {
namespace {

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_ascii_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only `text` is folded, so `lower_word` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i]) return false;
    }
    return true;
}

// Digits, optional point and fraction with a digit somewhere, optional exponent; nothing after.
bool is_decimal_numeral(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // Rejects an empty text and a lone ".", while "5." and ".5" both pass.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == text.size();
}

// strtod alone follows LC_NUMERIC, where a German locale wants a comma.
locale_t c_numeric_locale() {
    // Made once and kept for the life of the process, so it is never freed.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!c_locale) throw Failure("cannot make the C locale for reading numbers");
    return c_locale;
}

}  // namespace

double clamp_volume(double value) {
    // Comparisons with NaN are false, so NaN keeps the 1 of the first step.
    const double at_most_one = value < 1.0 ? value : 1.0;
    return at_most_one > 0.0 ? at_most_one : 0.0;
}

std::string clean_volume_text(std::string_view text) {
    std::string cleaned;
    for (const char c : trim(text))
        if (c != '%') cleaned += c;
    // Deleting a sign can bare a blank: "50 %" becomes "50 " and then "50".
    return std::string(trim(cleaned));
}

std::optional<double> read_volume_number(std::string_view text) {
    const std::string_view number = trim(text);
    std::string_view unsigned_part = number;
    // Takes off one sign only, so "+-5" leaves "-5", which fails the syntax check.
    if (!unsigned_part.empty() && (unsigned_part.front() == '+' || unsigned_part.front() == '-'))
        unsigned_part.remove_prefix(1);
    const bool word = equals_ignoring_case(unsigned_part, "inf") || equals_ignoring_case(unsigned_part, "infinity") ||
                      equals_ignoring_case(unsigned_part, "nan");
    // strtod_l would also take hexadecimal such as "0x10", so the syntax has to be checked before
    // it runs.
    if (!word && !is_decimal_numeral(unsigned_part)) return std::nullopt;

    // The syntax is checked; strtod_l gives the value, with overflow as infinity and underflow as 0.
    const std::string terminated(number);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, c_numeric_locale());
    if (end != terminated.c_str() + terminated.size()) return std::nullopt;
    return value;
}

std::string volume_percent_text(double volume) {
    // Clamping first keeps the cast below in range: infinity gives "100", and so does NaN.
    const double percent = clamp_volume(volume) * 100.0;
    double whole = std::floor(percent);
    const double fraction = percent - whole;  // exact for numbers of this size
    // A tie goes up only from an odd whole: 12.5 stays 12, 13.5 becomes 14.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return std::to_string(static_cast<long long>(whole));
}

}  // namespace purrl
