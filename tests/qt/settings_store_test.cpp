// The settings file on the Qt desktop: read and written only where the start-up said, and never
// opened when something other than a small regular file stands there or at its lock.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_settings_store.h"

namespace purrl::platform::qt {
namespace {

namespace fs = std::filesystem;

TEST(SettingsStore, KeepsTheValueInTheFileItWasGivenAndNowhereElse) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path root = folder.path().toStdString();
    // A relative HOME and the current folder are no business of the store's.
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    const char* home = std::getenv("HOME");
    const std::string old_home = home ? home : "";
    setenv("HOME", "relhome", 1);

    SettingsStore store(root / "config/Purrl/Purrl.conf");
    EXPECT_FALSE(store.problem());
    EXPECT_FALSE(store.contains("catSoundVolume"));
    EXPECT_FALSE(store.store("catSoundVolume", 0.25));
    EXPECT_TRUE(store.contains("catSoundVolume"));
    EXPECT_EQ(SettingsStore(root / "config/Purrl/Purrl.conf").number("catSoundVolume"), 0.25);
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root)) made.push_back(fs::relative(entry.path(), root));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"config", "config/Purrl", "config/Purrl/Purrl.conf"}));

    setenv("HOME", old_home.c_str(), 1);
    fs::current_path(previous);
}

TEST(SettingsStore, WhatStandsInPlaceOfTheFileIsToldNotOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path root = folder.path().toStdString();
    struct Case {
        std::string name;
        std::function<void(const fs::path& file)> make;
        std::string problem;  // empty: the store works
    };
    const std::vector<Case> cases = {
        {"a small file of ours", [](const fs::path& file) { std::ofstream(file) << "[General]\ncatSoundVolume=0.5\n"; }, ""},
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "is a named pipe"},
        {"a link to a named pipe",
         [](const fs::path& file) {
             ASSERT_EQ(mkfifo((file.string() + ".real").c_str(), 0600), 0);
             fs::create_symlink(file.string() + ".real", file);
         },
         "is a named pipe"},
        {"a pipe at its lock", [](const fs::path& file) { ASSERT_EQ(mkfifo((file.string() + ".lock").c_str(), 0600), 0); },
         "Purrl.conf.lock: is a named pipe"},
        {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, "is a folder"},
        {"a device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "is a device"},
        {"a huge file", [](const fs::path& file) { fs::resize_file((std::ofstream(file), file), 100'000'000); },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / c.name / "Purrl.conf";
        fs::create_directories(file.parent_path());
        c.make(file);
        SettingsStore store(file);
        const auto problem = store.problem();
        if (c.problem.empty()) {
            EXPECT_FALSE(problem) << *problem;
            EXPECT_EQ(store.number("catSoundVolume"), 0.5);
            EXPECT_FALSE(store.store("catSoundVolume", 0.75));
            EXPECT_EQ(store.number("catSoundVolume"), 0.75);
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        EXPECT_EQ(problem->rfind(file.string(), 0), 0u) << "names the file: " << *problem;
        EXPECT_FALSE(store.contains("catSoundVolume"));
        EXPECT_EQ(store.number("catSoundVolume"), 0.0);
        EXPECT_EQ(store.store("catSoundVolume", 0.75), problem);
    }
}

TEST(SettingsStore, WithoutAPlaceTheValueIsNotKeptAndNothingIsWritten) {
    SettingsStore store{fs::path{}};
    ASSERT_TRUE(store.problem());
    EXPECT_NE(store.problem()->find("no folder"), std::string::npos);
    EXPECT_FALSE(store.store("catSoundVolume", 0.4));  // said once at the start, not at each change
    EXPECT_FALSE(store.contains("catSoundVolume"));
}

}  // namespace
}  // namespace purrl::platform::qt
