// Each edition's launcher as the program names it, against the desktop entry that is installed.

#include "startup/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace purrl::testing {
namespace {

// The keys of a desktop entry's main group; the action groups that follow it have their own Exec.
std::map<std::string, std::string> main_group(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> keys;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('[')) {
            inside = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inside && equals != std::string::npos && !line.starts_with('#'))
            keys.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return keys;
}

struct EditionCase {
    const char* name;
    bool english;
    const char* entry;  // the executable the launcher must start
};

class LauncherOfEdition : public ::testing::TestWithParam<EditionCase> {};

TEST_P(LauncherOfEdition, IsTheDesktopEntryThatStartsItAndNamesItsWindowClass) {
    const Launcher launcher = launcher_for(GetParam().english);
    const auto file = std::filesystem::path(PURRL_SOURCE_DIR) / "packaging" / (launcher.desktop_id + ".desktop");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    auto keys = main_group(file);
    EXPECT_EQ(keys["Exec"], GetParam().entry);
    EXPECT_EQ(keys["StartupWMClass"], launcher.window_class);
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherOfEdition,
                         ::testing::Values(EditionCase{"korean", false, "purrl"},
                                           EditionCase{"english", true, "purrl_en"}),
                         [](const auto& info) { return info.param.name; });

TEST(Launcher, TheEditionsAreTwoLaunchersAndTwoWindowClasses) {
    EXPECT_NE(launcher_for(true).desktop_id, launcher_for(false).desktop_id);
    EXPECT_NE(launcher_for(true).window_class, launcher_for(false).window_class);
}

}  // namespace
}  // namespace purrl::testing
