// Start-up: editions, run modes and the places they pick, the lock and the log record.

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <vector>

#include "startup/editions.h"
#include "startup/log.h"
#include "startup/places.h"
#include "startup/single_instance_lock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {
namespace {

struct PlaceCase {
    std::string name;
    PlaceInputs inputs;
    std::string lock_directory;
    std::string logs_base;
    std::string launch_agent_directory;
    std::string suffix;
    std::string settings_file;
};

// Tests are listed by the case's name.
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class PlacesTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacesTable, EachDesktopKeepsItsFilesInItsOwnPlaces) {
    const auto& c = GetParam();
    const Places places = places_for(c.inputs);
    EXPECT_EQ(places.lock_directory, c.lock_directory);
    EXPECT_EQ(places.logs_base, c.logs_base);
    EXPECT_EQ(places.launch_agent_directory, c.launch_agent_directory);
    EXPECT_EQ(places.launch_agent_suffix, c.suffix);
    EXPECT_EQ(places.settings_file, c.settings_file);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, PlacesTable,
    ::testing::Values(
        PlaceCase{"macos", {HostSystem::MacOS, "/Users/mina", "/x", "/y", "/z"},
                  "/Users/mina/Library/Application Support/Purrl", "/Users/mina/Library/Logs",
                  "/Users/mina/Library/LaunchAgents", ".plist", ""},
        PlaceCase{"linux_defaults", {HostSystem::Linux, "/home/mina", "", "", ""}, "/home/mina/.local/share/Purrl",
                  "/home/mina/.local/state", "/home/mina/.config/autostart", ".desktop",
                  "/home/mina/.config/Purrl/Purrl.conf"},
        PlaceCase{"linux_xdg", {HostSystem::Linux, "/home/mina", "/data", "/state", "/config"}, "/data/Purrl",
                  "/state", "/config/autostart", ".desktop", "/config/Purrl/Purrl.conf"},
        PlaceCase{"linux_relative_xdg_is_ignored", {HostSystem::Linux, "/home/mina", "data", "state", "config"},
                  "/home/mina/.local/share/Purrl", "/home/mina/.local/state", "/home/mina/.config/autostart",
                  ".desktop", "/home/mina/.config/Purrl/Purrl.conf"},
        // The settings never land under the current folder: without an absolute folder, none.
        PlaceCase{"linux_no_absolute_folder_no_settings_file", {HostSystem::Linux, "relhome", "", "", "config"},
                  "relhome/.local/share/Purrl", "relhome/.local/state", "relhome/.config/autostart", ".desktop", ""},
        PlaceCase{"linux_xdg_config_without_a_home", {HostSystem::Linux, "", "", "", "/config"}, ".local/share/Purrl",
                  ".local/state", "/config/autostart", ".desktop", "/config/Purrl/Purrl.conf"}),
    [](const auto& info) { return info.param.name; });

StartInputs inputs_for(HostSystem system, bool packaged, std::optional<std::string> language) {
    StartInputs in;
    in.places = {system, system == HostSystem::MacOS ? "/Users/mina" : "/home/mina", "", "", ""};
    in.purrl_language = std::move(language);
    in.working_tree = "/src/purrl";
    if (packaged) in.packaged_resources = "/opt/purrl/share/purrl";
    return in;
}

struct EditionCase {
    std::string name;
    HostSystem system;
    bool packaged;
    std::optional<std::string> language;
    bool english;
    std::string log_path;
    std::string lock_path;
    std::string agent_path;
};

// Tests are listed by the case's name.
void PrintTo(const EditionCase& c, std::ostream* out) { *out << c.name; }

class EditionTable : public ::testing::TestWithParam<EditionCase> {};

TEST_P(EditionTable, EditionAndRunModeFixEveryPath) {
    const auto& c = GetParam();
    const Constants k = fix_constants(inputs_for(c.system, c.packaged, c.language));
    EXPECT_EQ(k.IS_ENGLISH, c.english);
    EXPECT_EQ(k.IS_BUNDLED, c.packaged);
    EXPECT_EQ(k.LOG_PATH, c.log_path);
    EXPECT_EQ(k.LOCK_PATH, c.lock_path);
    EXPECT_EQ(k.LAUNCH_AGENT_PATH, c.agent_path);
    // The agent of builds that had no name of their own is still found beside it.
    const std::filesystem::path agent(c.agent_path);
    EXPECT_EQ(k.FORMER_LAUNCH_AGENT_PATH,
              agent.parent_path() / (std::string(c.english ? "com.example.purrl.en" : "com.example.purrl") +
                                     agent.extension().string()));
    EXPECT_EQ(k.APP_VERSION, "1.2");
    // A wallet address, or none (the donation line is left out).
    EXPECT_TRUE(k.DONATION_ADDRESS.empty() || k.DONATION_ADDRESS.size() == 34u) << k.DONATION_ADDRESS;
}

const std::string mac_lock = "/Users/mina/Library/Application Support/Purrl/purrl.lock";
const std::string linux_lock = "/home/mina/.local/share/Purrl/purrl.lock";

INSTANTIATE_TEST_SUITE_P(
    Startup, EditionTable,
    ::testing::Values(
        EditionCase{"mac_packaged_korean", HostSystem::MacOS, true, std::nullopt, false,
                    "/Users/mina/Library/Logs/Purrl/purrl.log", mac_lock,
                    "/Users/mina/Library/LaunchAgents/io.github.purrl.Purrl.plist"},
        EditionCase{"mac_packaged_english", HostSystem::MacOS, true, "en", true,
                    "/Users/mina/Library/Logs/Purrl-English/purrl.log", mac_lock,
                    "/Users/mina/Library/LaunchAgents/io.github.purrl.Purrl.en.plist"},
        EditionCase{"mac_development_english", HostSystem::MacOS, false, "en", true, "/src/purrl/logs/purrl.log",
                    mac_lock, "/Users/mina/Library/LaunchAgents/io.github.purrl.Purrl.en.plist"},
        EditionCase{"linux_packaged_korean", HostSystem::Linux, true, std::nullopt, false,
                    "/home/mina/.local/state/Purrl/purrl.log", linux_lock,
                    "/home/mina/.config/autostart/io.github.purrl.Purrl.desktop"},
        EditionCase{"linux_packaged_english", HostSystem::Linux, true, "en", true,
                    "/home/mina/.local/state/Purrl-English/purrl.log", linux_lock,
                    "/home/mina/.config/autostart/io.github.purrl.Purrl.en.desktop"},
        EditionCase{"linux_development_korean", HostSystem::Linux, false, "ko", false, "/src/purrl/logs/purrl.log",
                    linux_lock, "/home/mina/.config/autostart/io.github.purrl.Purrl.desktop"},
        EditionCase{"upper_case_EN_is_korean", HostSystem::Linux, false, "EN", false, "/src/purrl/logs/purrl.log",
                    linux_lock, "/home/mina/.config/autostart/io.github.purrl.Purrl.desktop"},
        EditionCase{"blank_before_en_is_korean", HostSystem::Linux, false, " en", false, "/src/purrl/logs/purrl.log",
                    linux_lock, "/home/mina/.config/autostart/io.github.purrl.Purrl.desktop"},
        EditionCase{"empty_is_korean", HostSystem::Linux, false, "", false, "/src/purrl/logs/purrl.log", linux_lock,
                    "/home/mina/.config/autostart/io.github.purrl.Purrl.desktop"}),
    [](const auto& info) { return info.param.name; });

TEST(Startup, TheResourceRootPrefersThePackageThenRESOURCEPATHThenTheWorkingTree) {
    StartInputs in = inputs_for(HostSystem::Linux, false, std::nullopt);
    EXPECT_EQ(fix_constants(in).ROOT, "/src/purrl");
    in.resource_path = "/srv/cats";
    EXPECT_EQ(fix_constants(in).ROOT, "/srv/cats");
    EXPECT_EQ(fix_constants(in).LOG_PATH, "/srv/cats/logs/purrl.log");
    EXPECT_EQ(fix_constants(in).APP_ICON_PATH, "/srv/cats/assets/purrl-icon.png");
    in.packaged_resources = "/usr/share/purrl";
    EXPECT_EQ(fix_constants(in).ROOT, "/usr/share/purrl");
    EXPECT_EQ(fix_constants(in).ASSET_DIRECTORY, "/usr/share/purrl/assets");
}

TEST(Startup, APackagedRunIsRecognisedByItsLayout) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "usr/share/purrl/assets");
    std::filesystem::create_directories(folder / "Purrl.app/Contents/Resources");
    EXPECT_EQ(packaged_resources_for(HostSystem::Linux, folder / "usr/bin/purrl"), folder / "usr/share/purrl");
    EXPECT_EQ(packaged_resources_for(HostSystem::Linux, folder / "build/purrl"), std::nullopt);
    EXPECT_EQ(packaged_resources_for(HostSystem::Linux, folder / "opt/bin/purrl"), std::nullopt);
    EXPECT_EQ(packaged_resources_for(HostSystem::MacOS, folder / "Purrl.app/Contents/MacOS/purrl"),
              folder / "Purrl.app/Contents/Resources");
    EXPECT_EQ(packaged_resources_for(HostSystem::MacOS, folder / "usr/bin/purrl"), std::nullopt);
}

TEST(Startup, LogRecordFormat) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::timespec when{1765810529, 7'999'999};  // 2025-12-15 14:55:29.007999999 UTC
    EXPECT_EQ(log::format_record(when, log::Level::Info, "Purrl 1.2 started"),
              "2025-12-15 14:55:29,007 INFO Purrl 1.2 started\n");
    EXPECT_EQ(log::format_record(when, log::Level::Critical, "Purrl 1.2 시작"),
              "2025-12-15 14:55:29,007 CRITICAL Purrl 1.2 시작\n");
    EXPECT_EQ(log::format("다음 자동 등장을 %.0f초 뒤 예약", 180.5), "다음 자동 등장을 180초 뒤 예약");  // ties to even
    EXPECT_EQ(log::format("in %.0f seconds", 419.6), "in 420 seconds");
    unsetenv("TZ");
    tzset();
}

TEST(Startup, RecordsBelowInfoAreDroppedAndEveryRecordIsWrittenThrough) {
    TempFolder folder;
    const auto path = folder / "purrl.log";
    folder.write("purrl.log", "earlier line\n");
    log::open(path);
    log::write(log::Level::Debug, "too chatty");
    log::info("hello");
    const std::string text = read_file(path);  // read while still open: nothing is buffered
    log::close();
    EXPECT_EQ(text.rfind("earlier line\n", 0), 0u);
    EXPECT_EQ(text.find("too chatty"), std::string::npos);
    EXPECT_NE(text.find(" INFO hello\n"), std::string::npos);
}

// A loop that starts purrl --show-cat again and again must not fill the disk: past its limit the log
// is moved aside to one older file, and a new log begins, every record whole in one or the other.
TEST(Startup, AFullLogIsMovedAsideToOneOlderFileAndANewOneBegins) {
    TempFolder folder;
    const auto path = folder / "purrl.log";
    const auto older = log::older_path(path);
    EXPECT_EQ(older, folder / "purrl.log.1");
    const std::string earlier = std::string(log::LIMIT_BYTES - 10, 'e') + "\n";  // an earlier run's, nearly full
    folder.write("purrl.log", earlier);
    // Whatever stands at the older file's place is replaced, never written through.
    const auto victim = folder.write("notes.txt", "precious");
    std::filesystem::create_symlink(victim, older);

    log::open(path);
    log::info("first past the limit");
    EXPECT_EQ(read_file(older), earlier);
    const std::string fresh = read_file(path);
    EXPECT_NE(fresh.find(" INFO first past the limit\n"), std::string::npos) << fresh;
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);

    const std::string message(200, 'm');
    const int records = 12'000;  // some 2.7 MB
    for (int i = 0; i < records; ++i) log::info(message + " " + std::to_string(i));
    log::close();
    EXPECT_EQ(read_file(victim), "precious");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "purrl.log", "purrl.log.1"}));
    for (const auto& file : {path, older}) {
        SCOPED_TRACE(file.string());
        EXPECT_LE(std::filesystem::file_size(file), log::LIMIT_BYTES);
        const std::string text = read_file(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        // Whole records only: each line is one, as the older file was replaced since.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            ASSERT_NE(line.find(" INFO " + message + " "), std::string::npos) << line.substr(0, 80);
        }
    }
    EXPECT_NE(read_file(path).find(message + " " + std::to_string(records - 1) + "\n"), std::string::npos);
}

// Two Purrls of one account may share a log folder (each with a lock of its own). When the other
// moved the log aside, the records go on in the log the path names, and a rotation of ours moves
// aside only that file, counting what the other wrote into it: no record is lost.
TEST(Startup, ALogMovedAsideByAnotherWriterIsFollowedAndRotatedWhole) {
    TempFolder folder;
    const auto path = folder / "purrl.log";
    const auto older = log::older_path(path);
    log::open(path);
    log::info("ours before");
    std::filesystem::rename(path, older);  // the other writer's rotation
    const std::string others = std::string(log::LIMIT_BYTES - 300, 'o') + "\n";
    folder.write("purrl.log", others);

    log::info("ours after the other's rotation");
    EXPECT_NE(read_file(path).find(" INFO ours after the other's rotation\n"), std::string::npos);
    EXPECT_EQ(read_file(older).find("after"), std::string::npos) << "nothing more goes into the file moved aside";

    // Past the limit with the other's records counted: that file is moved aside whole.
    log::info(std::string(400, 'm'));
    log::close();
    const std::string moved = read_file(older);
    // Compared in place: libc++'s rfind of a megabyte of one letter takes hours in a debug build.
    EXPECT_TRUE(moved.compare(0, others.size(), others) == 0) << "the other's records come first";
    EXPECT_NE(moved.find(" INFO ours after the other's rotation\n"), std::string::npos);
    const std::string fresh = read_file(path);
    EXPECT_NE(fresh.find(" INFO " + std::string(400, 'm') + "\n"), std::string::npos);
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);
}

TEST(Startup, TheLockIsExclusiveAndHoldsOnlyTheHoldersPid) {
    TempFolder folder;
    const auto dir = folder / "nested/Purrl";
    const auto path = dir / "purrl.lock";
    std::filesystem::create_directories(dir);
    folder.write("nested/Purrl/purrl.lock", "98765432101234");  // a longer pid of a dead holder

    const auto held = acquire_single_instance_lock(dir, path);
    ASSERT_TRUE(held);
    EXPECT_EQ(read_file(path), std::to_string(getpid()));

    // A second open of the file finds the lock taken and leaves the content alone.
    EXPECT_FALSE(acquire_single_instance_lock(dir, path));
    EXPECT_EQ(read_file(path), std::to_string(getpid()));

    EXPECT_FALSE(held->pid_not_written);
    ::close(held->fd);
    const auto again = acquire_single_instance_lock(dir, path);
    ASSERT_TRUE(again);
    ::close(again->fd);
}

// On a full disk the lock file can be made and locked, yet takes no pid: the flock is the lock, so
// it is held all the same, and what could not be written is said. No half pid is left behind.
TEST(Startup, TheLockHoldsWhenItsPidCannotBeWritten) {
    struct Case {
        std::string name;
        std::optional<std::string> before;  // the lock file's content before the start
    };
    const std::vector<Case> cases = {{"the very first start", std::nullopt}, {"a dead holder's pid left", "98765"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto dir = folder / "Purrl";
        const auto path = dir / "purrl.lock";
        if (c.before) folder.write("Purrl/purrl.lock", *c.before);
        // No byte may be written to any file, as on a full disk (with EFBIG rather than ENOSPC).
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        const rlimit nothing{0, old_limit.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &nothing), 0);
        std::optional<InstanceLock> held;
        std::string thrown;
        try {
            held = acquire_single_instance_lock(dir, path);
        } catch (const std::exception& failure) {
            thrown = failure.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);

        ASSERT_TRUE(held) << thrown;
        ASSERT_TRUE(held->pid_not_written);
        EXPECT_EQ(*held->pid_not_written,
                  "cannot write the pid in the lock file " + path.string() + ": " + std::strerror(EFBIG));
        EXPECT_EQ(read_file(path), "");
        EXPECT_FALSE(acquire_single_instance_lock(dir, path)) << "held: a second start hands over";
        ::close(held->fd);
    }
}

TEST(Startup, TheLockFolderIsCreatedAndFailuresAreReported) {
    TempFolder folder;
    const auto dir = folder / "a/b/c";
    const auto lock = acquire_single_instance_lock(dir, dir / "purrl.lock");
    ASSERT_TRUE(lock);
    ::close(lock->fd);
    folder.write("blocker", "a file where a folder should be");
    EXPECT_THROW(acquire_single_instance_lock(folder / "blocker/Purrl", folder / "blocker/Purrl/purrl.lock"),
                 std::exception);
}

// What a user or a mishap may leave where the lock or the log should be: each is refused at once,
// with the reason, and nothing behind it is touched.
TEST(Startup, TheLockAndTheLogAreOnlyEverRegularFilesOfTheirOwn) {
    TempFolder folder;
    const auto victim = folder.write("notes.txt", "precious");
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"link", [&](const auto& at) { std::filesystem::create_symlink(victim, at); }, "is a symbolic link"},
        {"hard link", [&](const auto& at) { std::filesystem::create_hard_link(victim, at); }, "hard link"},
        {"pipe", [](const auto& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "is a named pipe"},
        {"folder", [](const auto& at) { std::filesystem::create_directory(at); }, "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = folder / c.name;
        std::filesystem::create_directories(dir);
        c.make(dir / "purrl.lock");
        c.make(dir / "purrl.log");
        try {
            acquire_single_instance_lock(dir, dir / "purrl.lock");
            ADD_FAILURE() << "the lock was taken";
        } catch (const std::exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos) << failure.what();
        }
        try {
            log::open(dir / "purrl.log");
            ADD_FAILURE() << "the log was opened";
            log::close();
        } catch (const std::exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos) << failure.what();
        }
    }
    EXPECT_EQ(read_file(victim), "precious");
}

TEST(Startup, ARelativeOrEmptyHomeCountsAsUnset) {
    const std::string account_home = getpwuid(getuid())->pw_dir;
    ScopedEnv no_config("XDG_CONFIG_HOME", "");
    for (const std::string home : {"relhome", "", "./x"}) {
        SCOPED_TRACE(home);
        ScopedEnv env("HOME", home);
        EXPECT_EQ(read_start_inputs().places.home, account_home);
        // The settings go with everything else: not under the current folder, nor under "/".
        EXPECT_EQ(fix_constants(read_start_inputs()).SETTINGS_PATH,
                  std::filesystem::path(account_home) / ".config/Purrl/Purrl.conf");
    }
    ScopedEnv env("HOME", "/somewhere/else");
    EXPECT_EQ(read_start_inputs().places.home, "/somewhere/else");
}

}  // namespace
}  // namespace purrl::testing
