// The settings file's text: the program's key is read from and written into the general section,
// and every other line a user or Qt put there is kept.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/settings/settings_text.h"
#include "tests/support/comma_decimal_locale.h"
#include "tests/support/temp_folder.h"

namespace purrl::platform {
namespace {

// These tests cover pure text functions: general_value() finds a key, with_general_value() returns
// the whole text with that key set, and number_text() and number_of() turn a double into text and
// back. The first test chains them as a read, a write and a second read, so the writer's output
// must be something the reader accepts. reads_as_settings() tells a settings text from other
// writing.
TEST(SettingsText, TheKeyIsSetInTheGeneralSectionAndEverythingElseIsKept) {
    struct Case {
        std::string name, before, after;
        std::optional<std::string> read_before;
    };
    // Lines before any section count as general. A key given twice is read from its first line and
    // written back once. A new key goes right below the [General] header, and where there is no
    // general section one is put at the top, with a blank line before what follows.
    const std::vector<Case> cases = {
        {"no file yet", "", "[General]\nv=0.25\n", std::nullopt},
        {"our own file", "[General]\nv=0.5\n", "[General]\nv=0.25\n", "0.5"},
        {"spaces and quotes", "[General]\n  v = \"0.5\"  \n", "[General]\nv=0.25\n", "0.5"},
        {"other keys and sections", "[General]\na=1\nv=0.5\nb=2\n\n[Other]\nv=9\n",
         "[General]\na=1\nv=0.25\nb=2\n\n[Other]\nv=9\n", "0.5"},
        {"the key twice", "[General]\nv=0.5\nv=0.6\n", "[General]\nv=0.25\n", "0.5"},
        {"only another section", "[Other]\nv=9\n", "[General]\nv=0.25\n\n[Other]\nv=9\n", std::nullopt},
        {"a general section after another", "[Other]\nx=1\n[General]\ny=2\n", "[Other]\nx=1\n[General]\nv=0.25\ny=2\n",
         std::nullopt},
        {"keys before any section", "v=0.5\n[Other]\nx=1\n", "v=0.25\n[Other]\nx=1\n", "0.5"},
        {"no line end at the end", "[General]\nv=0.5", "[General]\nv=0.25\n", "0.5"},
        {"a similar key", "[General]\nvv=0.5\n", "[General]\nv=0.25\nvv=0.5\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(general_value(c.before, "v"), c.read_before);
        const std::string after = with_general_value(c.before, "v", "0.25");
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(general_value(after, "v"), "0.25");
        EXPECT_TRUE(reads_as_settings(after));
    }
}

TEST(SettingsText, NumbersGoAndComeBackExactlyInAnyLocale) {
    // The folder is declared before the locale that uses it, so it is destroyed after it.
    testing::TempFolder folder;
    testing::CommaDecimalLocale comma(folder);
    // Stopping here keeps the test from passing without having tried a decimal comma.
    ASSERT_TRUE(comma.available()) << "no locale with a decimal comma could be made";
    for (const bool under_comma : {false, true}) {
        SCOPED_TRACE(under_comma ? "LC_NUMERIC with a comma" : "the C locale");
        if (under_comma) comma.switch_on();
        // The list includes the smallest and largest positive doubles and results such as 0.1 +
        // 0.2, which are not the double nearest to their short decimal form. The comparison is
        // exact, with no tolerance.
        for (const double value : {0.0, 1.0, 0.7, 0.25, 0.4252, 1e-05, 0.1 + 0.2, 1.0 / 3,
                                   std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()}) {
            SCOPED_TRACE(value);
            EXPECT_EQ(number_of(number_text(value)), value);
        }
        // The fewest digits that read back, with a point.
        EXPECT_EQ(number_text(0.25), "0.25");
        EXPECT_EQ(number_text(0.7), "0.7");
        EXPECT_EQ(number_text(1.0), "1");
        // All 17 digits are needed: "0.3" would read back as a different double.
        EXPECT_EQ(number_text(0.1 + 0.2), "0.30000000000000004");
        EXPECT_EQ(number_text(0.4252), "0.4252");
        // The whole text must be a number with a point. "0,5" is refused even under the comma
        // locale, and spaces at either end are not skipped.
        for (const std::string text : {"", "abc", "0,5", "0.5x", " 0.5", "0.5 "}) EXPECT_FALSE(number_of(text)) << text;
        comma.switch_off();
    }
}

TEST(SettingsText, NotesAreNotSettings) {
    EXPECT_TRUE(reads_as_settings(""));
    EXPECT_TRUE(reads_as_settings("; a comment\n# another\n\n[General]\nkey = value\n"));
    // One line that is neither blank, a comment, a section nor a key with a value is enough to
    // refuse the text, even below a good section. Empty text passes, as a file not yet written
    // would.
    EXPECT_FALSE(reads_as_settings("my notes\nbuy milk\n"));
    EXPECT_FALSE(reads_as_settings("[General]\ncatSoundVolume=0.5\njust a line\n"));
}

}  // namespace
}  // namespace purrl::platform
