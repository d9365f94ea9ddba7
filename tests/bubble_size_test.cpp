// Bubble sizing: code points rather than bytes, the per-edition clamps, and what the real pools give.

#include "presentation/bubble_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "presentation/jokes.h"

namespace purrl::testing {
namespace {

// Checks the bubble's size for a message and an edition, first on made-up messages, then on the
// program's own joke pools. A message goes through bubble_size_for(), which takes the count of
// code points in the longest line, turns it into a width and holds that within the edition's
// bounds; code_point_count() is also checked by itself. The last test ties the bounds to the
// pools, so a longer joke can make it fail with the sizing unchanged.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct SizeCase {
    std::string name;
    std::string message;
    bool english;
    double width;
    double height;
};

TEST(BubbleSize, WidthFollowsTheLongestLineInCharactersWithinTheEditionsBounds) {
    // The English rows fit 8.5 × characters + 42, held between 300 and 560: 32 characters give 272
    // + 42 = 314. The Korean rows fit 12 × characters + 42, held between 250 and 390: 20 syllables
    // give 240 + 42 = 282. The height in these rows is 74 or 66 by edition, with one line or two.
    const std::vector<SizeCase> cases = {
        {"worked English example", "What do you call fake spaghetti?\nAn impasta.", true, 314, 74},
        {"single English line, raised to the least", "Hi hungry, I'm Dad.", true, 300, 74},
        {"30 letters give 297, raised", repeated("a", 30), true, 300, 74},
        {"31 letters keep the half point", repeated("a", 31), true, 305.5, 74},
        {"53 letters, the longest English line", repeated("a", 53), true, 492.5, 74},
        {"61 letters give 560.5, lowered", repeated("a", 61), true, 560, 74},
        {"the longer second line counts", "Short?\n" + repeated("b", 40), true, 382, 74},
        {"20 syllables count 20, not 60 bytes", repeated("가", 20), false, 282, 66},
        {"17 syllables give 246, raised", repeated("냥", 17), false, 250, 66},
        {"18 syllables", repeated("냥", 18), false, 258, 66},
        {"27 syllables, the cap for all but one riddle", repeated("냥", 27), false, 366, 66},
        {"28 syllables", repeated("냥", 28), false, 378, 66},
        {"29 syllables reach the greatest", repeated("냥", 29), false, 390, 66},
        {"36 syllables, lowered", repeated("냥", 36), false, 390, 66},
        {"mixed ASCII and Hangul: 18 characters, 28 bytes", "cat 고양이 meow 야옹 12", false, 258, 66},
        {"Korean two lines, the punchline longer", "왜?\n" + repeated("하", 20), false, 282, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BubbleSize size = bubble_size_for(c.message, c.english);
        EXPECT_DOUBLE_EQ(size.width, c.width);
        EXPECT_DOUBLE_EQ(size.height, c.height);
    }
}

TEST(BubbleSize, CodePointsAreCountedWhateverTheirByteLength) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {"caf\u00e9", 4},       // two-byte sequence
        {"고양이", 3},          // three-byte sequences
        {"\U0001F408 cat", 5},  // a four-byte sequence
        {"a\nb", 3},            // the line feed is a character like any other
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(code_point_count(text), count) << text;
}

TEST(BubbleSize, OnlyOneKoreanJokeReachesTheGreatestWidth) {
    int at_greatest = 0;
    for (std::string_view message : MESSAGES_KO) {
        const double width = bubble_size_for(message, false).width;
        // The exact comparison works because 390 is the upper bound itself. Other jokes must stay
        // at 366, the width of 27 syllables, so one of 28 (378) fails here although its bubble
        // would still fit.
        if (width == 390)
            ++at_greatest;
        else
            EXPECT_LE(width, 366) << message;
    }
    EXPECT_EQ(at_greatest, 1);

    double widest = 0;
    for (std::string_view message : MESSAGES_EN) {
        widest = std::max(widest, bubble_size_for(message, true).width);
    }
    EXPECT_DOUBLE_EQ(widest, 492.5);  // no English joke needs the greatest width, 560
}

}  // namespace
}  // namespace purrl::testing
