// The volume's arithmetic: clamping, what the number field accepts, and the percent text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "controls/volume_rules.h"

namespace purrl {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(VolumeRulesTest, ClampKeepsTheRangeAndTurnsNanIntoOne) {
    struct Case {
        double value;
        double expected;
    };
    // Both signs of NaN become full volume, not silence, and 1e-300 must come through without
    // being flushed to zero. No expected value is NaN, so EXPECT_EQ can compare them all.
    const std::vector<Case> cases = {
        {0.0, 0.0}, {0.43, 0.43}, {1.0, 1.0},  {2.5, 1.0}, {-1.0, 0.0},
        {inf, 1.0}, {-inf, 0.0},  {nan, 1.0}, {-nan, 1.0}, {1e-300, 1e-300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(clamp_volume(c.value), c.expected);
    }
    // A negative zero comes out as a plain zero, so nothing downstream can print "-0".
    EXPECT_FALSE(std::signbit(clamp_volume(-0.0)));
}

TEST(VolumeRulesTest, FieldTextLosesOuterBlanksAndEveryPercentSign) {
    struct Case {
        std::string typed;
        std::string cleaned;
    };
    // "50 %" becoming "50" shows that blanks left behind by a removed sign are trimmed too. Blanks
    // between digits stay: "5 0" survives cleaning, and read_volume_number then refuses it.
    const std::vector<Case> cases = {
        {"50%", "50"},     {"%50", "50"},        {"5%0", "50"},       {" 50 ", "50"},
        {"50 %", "50"},    {"\t 5 0 %\n", "5 0"},  {"%", ""},         {"%%% 7 %", "7"},
        {"", ""},
        {"\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x85", "\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x85"},  // full-width 50%
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(clean_volume_text(c.typed), c.cleaned);
    }
}

TEST(VolumeRulesTest, NumbersThatRead) {
    struct Case {
        std::string text;
        double value;
    };
    // Reading does not limit the range: -5 comes back as it is, 1e999 overflows to infinity and
    // 1e-999 underflows to 0. Bringing such values into range is the job of clamp_volume.
    const std::vector<Case> cases = {
        {"50", 50},          {"+50", 50},        {"-5", -5},          {"12.5", 12.5},     {".5", 0.5},
        {"5.", 5},           {"007", 7},         {"1e2", 100},        {"1E+2", 100},      {"2.5e-1", 0.25},
        {"-.5E1", -5},       {" \t50\r\n", 50},  {"\v\f1\f", 1},      {"inf", inf},       {"-INF", -inf},
        {"Infinity", inf},   {"+iNfInItY", inf}, {"1e999", inf},      {"-1e999", -inf},   {"1e-999", 0},
        {"0.4252", 0.4252},  {"100", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = read_volume_number(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.value);
    }
    // NaN is unequal to itself, so these texts cannot share the table above and are checked with
    // isnan.
    for (const std::string text : {"nan", "NaN", "-nan", "+NAN"}) {
        SCOPED_TRACE(text);
        const auto read = read_volume_number(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(std::isnan(*read));
    }
}

TEST(VolumeRulesTest, TextsThatDoNotRead) {
    // The whole text has to be a number: a valid start such as "1e" or "5-" is refused, not read
    // as 1 or 5. The string with the NUL needs its explicit length 2, since the constructor would
    // otherwise stop at the NUL.
    const std::vector<std::string> cases = {
        "",        "   ",      "abc",      "50,5",    "5 0",       "0x32",     "0X1p3",    "1e",
        "1e+",     "e5",       ".",        "+",       "-",         "++5",      "+-5",      "1.2.3",
        "5%",      "1e2.5",    "infin",    "infinit", "nan(1)",    "nanx",     "in",       "1_000",
        "\xEF\xBC\x95\xEF\xBC\x90",  // full-width digits
        "\xC2\xA0" "50",             // a no-break space is not trimmed
        "50\xEF\xBC\x85",            // a full-width percent sign
        std::string("5\0", 2),       // an embedded NUL does not end the text early
        "- 5",     "5-",       "1 e2",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_volume_number(text), std::nullopt);
    }
}

TEST(VolumeRulesTest, PercentTextRoundsHalfToEvenWithoutSign) {
    struct Case {
        double volume;
        std::string text;
    };
    // Ties go to the even neighbour: 0.125 is 12.5 percent and gives 12, while 0.135 is 13.5 and
    // gives 14. 0.29 times 100 falls just under 29 in binary, so cutting off the fraction would
    // print 28.
    const std::vector<Case> cases = {
        {0.7, "70"},    {0.125, "12"},  {0.135, "14"},  {0.015, "2"},   {0.025, "2"},  {0.005, "0"},
        {0.4252, "43"}, {0.29, "29"},   {0.0, "0"},     {-0.0, "0"},    {1.0, "100"},  {0.999, "100"},
        {0.004, "0"},   {1e-300, "0"},  {0.5, "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(volume_percent_text(c.volume), c.text);
    }
}

}  // namespace
}  // namespace purrl
