// The joke pools: counts, the two-line form, characters, line lengths that keep the bubble
// sizing in its promised range, the fixed examples, and no repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/jokes.h"

namespace purrl::testing {
namespace {

// Holds the two joke pools to a table of rules and reports the entries that break them. An entry
// is decoded from UTF-8 to code points, split at its line feed, then measured and sorted into
// questions, statements and single lines. Counts, lone long lines and repeats can be judged only
// after the whole pool has been walked, so the loop collects and the checks after it decide.
// Lengths are therefore characters, not bytes, and both ends of a range are allowed.
struct LengthRange {
    std::size_t least;
    std::size_t greatest;
};

struct PoolRules {
    std::string name;
    std::span<const std::string_view> pool;
    // Equals questions plus statements plus single lines: 120 + 0 + 0 for Korean, 34 + 5 + 1 for
    // English.
    std::size_t size;
    bool hangul_allowed;
    std::size_t questions;   // two-line entries whose first line ends in "?"
    std::size_t statements;  // two-line entries whose first line ends in "."
    // Compared as a list, so the order must be that of the pool.
    std::vector<std::string_view> single_lines;
    LengthRange first;
    LengthRange second;
    // Lengths that at least one line must really have. With 19 and 53 here, the English range of
    // 19 to 53 cannot be wider than the jokes need.
    std::vector<std::size_t> first_lengths_present;
    std::vector<std::size_t> second_lengths_present;
    // At most one line may be longer than `others_at_most`: a set-up of exactly this length.
    std::optional<std::size_t> lone_long_setup;
    std::size_t others_at_most;
    std::vector<std::string_view> examples;
};

// Decodes strictly; nullopt for anything that is not well-formed UTF-8.
std::optional<std::u32string> decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        // The high bits of the first byte tell how many bytes the character takes; a stray
        // continuation byte such as 0x98 matches none and gives 0.
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The mask drops the length bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For EC
        // 98 A4 this leaves 0xC, and the loop makes it 0x318 and then 0xC624.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Smallest code point that needs each length, indexed by length. C0 80 would decode to 0,
        // below 0x80, so this overlong form is refused, as are surrogates and values past
        // U+10FFFF.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += length;
    }
    return out;
}

std::vector<std::u32string> split_lines(const std::u32string& text) {
    // Begins with one empty line, so empty text gives one line and a line feed at the end gives a
    // last empty one, which the caller reports.
    std::vector<std::u32string> lines(1);
    for (char32_t cp : text) {
        if (cp == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    return lines;
}

bool allowed(char32_t cp, bool hangul_allowed) {
    // Printable ASCII only: this keeps out "\r", tabs and every other line-break character.
    if (cp >= 0x20 && cp <= 0x7E) return true;
    // Whole Hangul syllables only; separate consonant or vowel letters lie outside this range.
    return hangul_allowed && cp >= 0xAC00 && cp <= 0xD7A3;
}

std::string joined(const std::vector<std::string_view>& entries) {
    std::string out;
    for (auto e : entries) out += "\n  [" + std::string(e) + "]";
    return out;
}

TEST(JokePools, EveryEntryKeepsItsPoolsFormLengthsAndCharacters) {
    const std::vector<PoolRules> pools = {
        {.name = "Korean",
         .pool = MESSAGES_KO,
         .size = 120,
         .hangul_allowed = true,
         .questions = 120,
         .statements = 0,
         .single_lines = {},
         .first = {7, 36},
         .second = {2, 9},
         .first_lengths_present = {29},
         .second_lengths_present = {},
         .lone_long_setup = 29,
         .others_at_most = 27,
         .examples = {"왕이 양쪽에 있으면?\n우왕좌왕", "감기에 또 걸리면?\n되감기"}},
        {.name = "English",
         .pool = MESSAGES_EN,
         .size = 40,
         .hangul_allowed = false,
         .questions = 34,
         .statements = 5,
         .single_lines = {"Hi hungry, I'm Dad."},
         .first = {19, 53},
         .second = {9, 52},
         .first_lengths_present = {19, 53},
         .second_lengths_present = {9, 52},
         .lone_long_setup = std::nullopt,
         .others_at_most = 53,
         .examples = {"What do you call fake spaghetti?\nAn impasta.",
                      "Why did the coffee file a police report?\nIt got mugged."}},
    };

    for (const PoolRules& rules : pools) {
        SCOPED_TRACE(rules.name + " pool");
        // Stops the whole test, so a wrong Korean count also leaves the English pool unchecked.
        ASSERT_EQ(rules.pool.size(), rules.size);

        std::vector<std::string_view> questions, statements, singles, long_lines;
        std::set<std::size_t> first_lengths, second_lengths;
        // Whole entries, set-ups and punchlines, each with the entries it appears in.
        std::map<std::u32string, std::vector<std::string_view>> entries_seen, setups_seen, punchlines_seen;

        for (std::size_t i = 0; i < rules.pool.size(); ++i) {
            const std::string_view entry = rules.pool[i];
            const std::string where = "entry " + std::to_string(i) + " [" + std::string(entry) + "]: ";
            const auto text = decode(entry);
            // A badly encoded entry is left out of every tally below, so the counts after the loop
            // may fail along with it.
            if (!text) {
                ADD_FAILURE() << where << "not well-formed UTF-8";
                continue;
            }
            // The line feed is let through here because allowed() refuses it; the number of lines
            // is checked below.
            for (char32_t cp : *text)
                if (cp != U'\n' && !allowed(cp, rules.hangul_allowed))
                    ADD_FAILURE() << where << "character U+" << std::hex << static_cast<unsigned>(cp) << std::dec
                                  << " is not allowed";

            const auto lines = split_lines(*text);
            entries_seen[*text].push_back(entry);
            if (lines.size() > 2) ADD_FAILURE() << where << "more than one line feed";
            for (const auto& line : lines)
                if (line.empty() || line.front() == U' ' || line.back() == U' ')
                    ADD_FAILURE() << where << "a line is empty or has a blank at an end";

            // Also notes entries with a line over the cap. In Korean a 28-character line is within
            // 7 to 36 but still lands in long_lines, where only one of exactly 29 is accepted.
            const auto check_length = [&](const std::u32string& line, LengthRange range, const char* which) {
                if (line.size() < range.least || line.size() > range.greatest)
                    ADD_FAILURE() << where << which << " line has " << line.size() << " characters, outside "
                                  << range.least << " to " << range.greatest;
                if (line.size() > rules.others_at_most) long_lines.push_back(entry);
            };
            check_length(lines[0], rules.first, "first");
            first_lengths.insert(lines[0].size());
            // A single line counts as a set-up too, so it may not reappear as the first line of
            // another joke.
            setups_seen[lines[0]].push_back(entry);

            if (lines.size() == 1) {
                singles.push_back(entry);
                continue;
            }
            check_length(lines[1], rules.second, "second");
            second_lengths.insert(lines[1].size());
            punchlines_seen[lines[1]].push_back(entry);
            // An empty first line was reported above, but back() on it would be undefined, so a
            // zero stands in and falls to the last branch.
            const char32_t last = lines[0].empty() ? U'\0' : lines[0].back();
            if (last == U'?')
                questions.push_back(entry);
            else if (last == U'.')
                statements.push_back(entry);
            else
                ADD_FAILURE() << where << "the first line is neither a question nor a statement";
        }

        EXPECT_EQ(questions.size(), rules.questions);
        EXPECT_EQ(statements.size(), rules.statements) << "statements:" << joined(statements);
        EXPECT_EQ(singles, rules.single_lines) << "single lines:" << joined(singles);

        for (std::size_t length : rules.first_lengths_present)
            EXPECT_TRUE(first_lengths.contains(length)) << "no first line of " << length << " characters";
        for (std::size_t length : rules.second_lengths_present)
            EXPECT_TRUE(second_lengths.contains(length)) << "no second line of " << length << " characters";

        if (rules.lone_long_setup) {
            // Only the one long riddle may pass the cap, and it must be a set-up of the exact length.
            ASSERT_EQ(long_lines.size(), 1u) << "lines over " << rules.others_at_most << ":" << joined(long_lines);
            // Only entries that decoded reach long_lines, so the result can be dereferenced
            // without a test.
            const auto lines = split_lines(*decode(long_lines[0]));
            EXPECT_EQ(lines[0].size(), *rules.lone_long_setup) << joined(long_lines);
        }

        for (std::string_view example : rules.examples)
            EXPECT_EQ(std::ranges::count(rules.pool, example), 1) << "example [" << example << "]";

        // A whole joke given twice shows up in all three maps, while a set-up reused with another
        // punchline shows up only among the set-ups.
        for (const auto* seen : {&entries_seen, &setups_seen, &punchlines_seen})
            for (const auto& [line, holders] : *seen)
                EXPECT_EQ(holders.size(), 1u) << "repeated in:" << joined(holders);
    }
}

TEST(JokePools, EachEditionGetsItsOwnPool) {
    // Comparing addresses proves that the pool itself is handed out, not an equal copy, and the
    // size that none of it is cut off.
    EXPECT_EQ(edition_messages(true).data(), MESSAGES_EN.data());
    EXPECT_EQ(edition_messages(true).size(), MESSAGES_EN.size());
    EXPECT_EQ(edition_messages(false).data(), MESSAGES_KO.data());
    EXPECT_EQ(edition_messages(false).size(), MESSAGES_KO.size());
}

}  // namespace
}  // namespace purrl::testing
