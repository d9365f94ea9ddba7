// The settings file on the Qt desktop: read and written only where the start-up said, never opened
// when something other than a small regular file stands there or at its lock, never written
// through a link a user would not have made, and never waiting on a lock.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_settings_store.h"
#include "tests/support/scoped_env.h"

namespace purrl::platform::qt {
namespace {

namespace fs = std::filesystem;

// The lines of a settings text's general section, joined.
std::string general_lines(const std::string& text) {
    std::string lines, line;
    std::istringstream in(text);
    // Lines before a first header are dropped because this starts false, and any header other than
    // [General] turns it off again. For "[General]\ncatSoundVolume=0.25\n\n[Other]\nkept=yes\n"
    // the result is "catSoundVolume=0.25".
    bool general = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            general = line == "[General]";
        } else if (general && !line.empty()) {
            // The newline goes in front of the second and later lines, so a section with one key
            // compares equal to that bare line.
            lines += (lines.empty() ? "" : "\n") + line;
        }
    }
    return lines;
}

TEST(SettingsStore, KeepsTheValueInTheFileItWasGivenAndNowhereElse) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path root = folder.path().toStdString();
    // A relative HOME and the current folder are no business of the store's.
    const fs::path previous = fs::current_path();
    // With the current folder at the root and HOME relative, a path built from either would land
    // under the root, for example in relhome/, where the walk below lists it.
    fs::current_path(root);
    const char* home = std::getenv("HOME");
    const std::string old_home = home ? home : "";
    setenv("HOME", "relhome", 1);

    SettingsStore store(root / "config/Purrl/Purrl.conf");
    EXPECT_FALSE(store.problem());
    EXPECT_FALSE(store.contains("catSoundVolume"));
    // A store hands back a failure when there is one, so a false result means the value was kept.
    EXPECT_FALSE(store.store("catSoundVolume", 0.25));
    EXPECT_TRUE(store.contains("catSoundVolume"));
    // A second store on the same path has to get the value from the disk, so this does not pass on
    // what the first one holds in memory.
    EXPECT_EQ(SettingsStore(root / "config/Purrl/Purrl.conf").number("catSoundVolume"), 0.25);
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root)) made.push_back(fs::relative(entry.path(), root));
    // A directory walk has no promised order, so the names are sorted before the comparison. The
    // exact list shows that the store made both missing folders itself and left no lock or side
    // file behind.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"config", "config/Purrl", "config/Purrl/Purrl.conf"}));

    setenv("HOME", old_home.c_str(), 1);
    // The current folder and the environment belong to the whole process, so later tests would
    // inherit them. The checks since the change are EXPECTs, which do not return early, so a
    // failed one still reaches this point.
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
    // An ASSERT inside one of these makers leaves just the maker, not the test. For the huge file,
    // the comma expression first creates an empty file through a temporary stream, then yields its
    // path, which resize_file stretches to 100,000,000 bytes.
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
        // The case's name is its folder, so what one case leaves behind, such as a pipe or a lock,
        // cannot reach the next.
        const fs::path file = root / c.name / "Purrl.conf";
        fs::create_directories(file.parent_path());
        c.make(file);
        // An ordinary open of a pipe for reading waits until a writer comes, and none does here,
        // so a store that opened it would hang the test instead of failing it.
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
        // Searching backwards from position 0 can match at the very start alone, so this tests a
        // prefix. The message about the lock passes too, since "Purrl.conf.lock" begins with the
        // file's own path.
        EXPECT_EQ(problem->rfind(file.string(), 0), 0u) << "names the file: " << *problem;
        EXPECT_FALSE(store.contains("catSoundVolume"));
        // A store with a problem answers like an empty one: the key is absent and its number is
        // 0.0. The same text then comes back from each attempt to store.
        EXPECT_EQ(store.number("catSoundVolume"), 0.0);
        const auto failure = store.store("catSoundVolume", 0.75);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, *problem);
    }
}

// A file that cannot be opened reads as an empty string, so a caller that must tell a missing file
// from an empty one has to check for existence as well.
std::string text_of(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the text is in the file by the
// time this returns. Earlier content is replaced.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Sets a file's (or a link's own) change time a number of seconds back.
void age(const fs::path& path, int seconds) {
    // The two entries are the access and the modification time, and both get the same value.
    // lutimes changes a link itself where utimes would change what it points to.
    timeval when[2] {};
    gettimeofday(&when[0], nullptr);
    when[0].tv_sec -= seconds;
    when[1] = when[0];
    ASSERT_EQ(lutimes(path.c_str(), when), 0);
}

// The pid of a process that has ended and been reaped.
pid_t gone_pid() {
    const pid_t child = fork();
    // The child leaves by _exit, so it neither flushes the test output it inherited nor runs the
    // parent's exit handlers. Without the waitpid after it the child would stay a zombie, whose
    // pid still counts as existing.
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string host() {
    char name[256] = {};
    // One byte less than the array is offered, so the last zero stays in place even if a long name
    // is cut off without a terminator.
    gethostname(name, sizeof name - 1);
    return name;
}

// Whatever a crash or another program left at the lock, a store is decided at once: a lock whose
// holder is gone is taken over, anything else fails this store, leaves the lock as it is, and the
// next store tries again.
TEST(SettingsStore, ALockIsTakenOverWhenItsHolderIsGoneAndNeverWaitedOn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path root = folder.path().toStdString();
    const std::string own = std::to_string(getpid());
    struct Case {
        std::string name;
        std::function<void(const fs::path& lock)> make;
        std::string refused;                               // empty: stored, the lock taken over
        // Must be set wherever a refusal is expected, as the loop calls it without a check and an
        // empty std::function throws. The rows that are taken over never reach that call and leave
        // it null.
        std::function<void(const fs::path& lock)> later;  // then the next store works
    };
    // A lock holds three lines: pid, program and host, as in "4242\nPurrl\nbox\n". The strings are
    // captured by value because the returned maker runs long after this call has ended.
    const auto lock_naming = [](std::string pid, std::string on) {
        return [pid, on](const fs::path& lock) { write_text(lock, pid + "\nPurrl\n" + on + "\n"); };
    };
    // Age matters as well as the holder. An empty lock is refused while fresh and taken over once
    // it is 10 seconds old, and the same ageing frees the locks of the live process and of the
    // other host. Our own pid is taken over at once on this host but refused under another host's
    // name, where the number says nothing about our process.
    const std::vector<Case> cases = {
        {"none", [](const fs::path&) {}, "", nullptr},
        {"a lock naming our own pid", lock_naming(own, host()), "", nullptr},
        {"a lock naming a pid that is gone", lock_naming(std::to_string(gone_pid()), host()), "", nullptr},
        {"an empty lock, left a while ago", [](const fs::path& lock) { write_text(lock, ""), age(lock, 10); }, "", nullptr},
        {"a fresh empty lock", [](const fs::path& lock) { write_text(lock, ""); },
         "taken by a program that has not named itself yet; the next change tries again",
         [](const fs::path& lock) { age(lock, 10); }},
        {"a fresh lock of a live process", lock_naming(std::to_string(getppid()), host()),
         "held by process " + std::to_string(getppid()) + "; the next change tries again",
         [](const fs::path& lock) { age(lock, 10); }},
        {"a fresh lock of another host", lock_naming(own, "elsewhere.example"),
         "held by process " + own + " on elsewhere.example; the next change tries again",
         [](const fs::path& lock) { age(lock, 10); }},
        {"a dangling link", [](const fs::path& lock) { fs::create_symlink("nowhere", lock); },
         "is a symbolic link, not a lock file", [](const fs::path& lock) { fs::remove(lock); }},
        {"a link to a lock-like file",
         [](const fs::path& lock) {
             write_text(lock.string() + ".real", "1\nPurrl\nx\n");
             // Aged like this, the file would be taken over if it stood at the lock's place
             // itself, so the refusal can come from nothing but the link.
             age(lock.string() + ".real", 10);
             fs::create_symlink(lock.string() + ".real", lock);
         },
         "is a symbolic link, not a lock file", [](const fs::path& lock) { fs::remove(lock); }},
        {"a 1 GB sparse file", [](const fs::path& lock) { fs::resize_file((std::ofstream(lock), lock), 1'000'000'000); },
         "1000000000 bytes, too large for a lock file", [](const fs::path& lock) { fs::remove(lock); }},
        {"a folder", [](const fs::path& lock) { fs::create_directories(lock); }, "is a folder, not a lock file",
         [](const fs::path& lock) { fs::remove(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / c.name / "Purrl.conf";
        const fs::path lock = file.string() + ".lock";
        fs::create_directories(file.parent_path());
        write_text(file, "[General]\ncatSoundVolume=0.5\n");
        c.make(lock);
        // symlink_status looks at the link itself. A dangling link would otherwise count as not
        // found, and the comparison after the refusal could not tell whether it had been removed.
        const auto lock_before = fs::symlink_status(lock).type();
        SettingsStore store(file);
        const auto failure = store.store("catSoundVolume", 0.25);
        if (c.refused.empty()) {
            EXPECT_FALSE(failure) << failure->problem;
            // The whole text is compared, so the old value must be replaced rather than joined by
            // a second line.
            EXPECT_EQ(text_of(file), "[General]\ncatSoundVolume=0.25\n");
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))) << "the lock is given up";
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, lock.string() + ": " + c.refused);
        EXPECT_FALSE(failure->no_space);
        EXPECT_EQ(text_of(file), "[General]\ncatSoundVolume=0.5\n") << "nothing is written without the lock";
        EXPECT_EQ(fs::symlink_status(lock).type(), lock_before) << "a lock that is someone's stays";
        // A lock that is only busy leaves the settings readable; one that can never be ours is said at the start.
        EXPECT_EQ(static_cast<bool>(store.problem()), c.refused.find("tries again") == std::string::npos);
        // Either ages the lock by 10 seconds or removes it. The store that was just refused is
        // then used again, which shows that it does not hold on to its earlier refusal.
        c.later(lock);
        EXPECT_FALSE(store.store("catSoundVolume", 0.75));
        EXPECT_EQ(store.number("catSoundVolume"), 0.75);
    }
}

// A link in place of the settings file is followed only to a settings file of the user's own inside
// the home folder, and the link stays; anything else is refused, saying what the link names, and
// nothing at either end is written.
TEST(SettingsStore, ALinkIsFollowedOnlyToTheUsersOwnSettingsInTheHomeFolder) {
    QTemporaryDir folder, elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    // Both folders are resolved first because the expected messages quote these paths, and a
    // temporary folder may itself be reached through a link.
    const fs::path home = fs::canonical(folder.path().toStdString());
    const fs::path outside = fs::canonical(elsewhere.path().toStdString());
    testing::ScopedEnv home_env("HOME", home.string());
    const fs::path dotfiles = home / "dotfiles";
    fs::create_directories(dotfiles);
    struct Case {
        std::string name;
        fs::path target;                              // what the link names
        std::function<void(const fs::path&)> make;  // makes it, when anything
        std::string refused;                          // empty: followed
    };
    // The second section is there to show that saving one key keeps what else the file holds.
    const std::string settings = "[General]\ncatSoundVolume=0.5\n\n[Other]\nkept=yes\n";
    const auto regular = [](std::string text) { return [text](const fs::path& target) { write_text(target, text); }; };
    std::vector<Case> cases = {
        {"own settings in the home", dotfiles / "Purrl.conf", regular(settings), ""},
        {"own empty file in the home", dotfiles / "empty.conf", regular(""), ""},
        {"own notes in the home", dotfiles / "notes.txt", regular("my notes\nbuy milk\n"),
         "which does not read as a settings file; not followed"},
        {"own settings outside the home", outside / "Purrl.conf", regular(settings),
         ", outside the home folder " + home.string() + "; not followed"},
        {"nothing", dotfiles / "missing.conf", nullptr, ", which does not exist; not followed"},
        {"a folder", dotfiles / "folder", [](const fs::path& target) { fs::create_directories(target); },
         ", which is a folder, not a file; not followed"},
    };
    // Giving a file to another account takes root, so this row is added only then. Its maker
    // refers to the settings text by reference, which holds because both live until the end of the
    // test.
    if (getuid() == 0) {
        cases.push_back({"another account's settings in the home", dotfiles / "theirs.conf",
                         [&](const fs::path& target) {
                             write_text(target, settings);
                             ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
                         },
                         ", a file of another account (uid 65534); not followed"});
    } else {
        std::cout << "(not root: the case of another account's file is left out)\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = home / ".config" / c.name / "Purrl.conf";
        fs::create_directories(file.parent_path());
        // The row for a missing target has no maker, so its link is left dangling.
        if (c.make) c.make(c.target);
        fs::create_symlink(c.target, file);
        // A folder or a missing target counts as empty text here. The check after a refusal uses
        // the same rule, so those rows compare empty with empty and rely on the existence check
        // for the rest.
        const std::string before = fs::is_regular_file(c.target) ? text_of(c.target) : "";
        SettingsStore store(file);
        const auto failure = store.store("catSoundVolume", 0.25);
        // Renaming new content over the link's own path would put a regular file in its place, so
        // the saving has to happen at the target.
        EXPECT_TRUE(fs::is_symlink(file)) << "the link stays a link";
        if (c.refused.empty()) {
            EXPECT_FALSE(store.problem()) << *store.problem();
            EXPECT_FALSE(failure) << failure->problem;
            EXPECT_EQ(store.number("catSoundVolume"), 0.25);
            EXPECT_EQ(general_lines(text_of(c.target)), "catSoundVolume=0.25");
            // The row that starts from an empty file has no other section to keep.
            if (!before.empty()) {
                EXPECT_NE(text_of(c.target).find("[Other]\nkept=yes\n"), std::string::npos);
            }
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(c.target.parent_path())) left.push_back(entry.path().filename());
            // The side file must be gone from the target's folder once the save is done.
            EXPECT_EQ(std::count(left.begin(), left.end(), c.target.filename().string() + ".new"), 0);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem.rfind(file.string() + ": is a symbolic link to " + c.target.string(), 0), 0u) << failure->problem;
        EXPECT_NE(failure->problem.find(c.refused), std::string::npos) << failure->problem;
        // An optional without a value never equals a string, so this also fails if the store had
        // no problem to tell.
        EXPECT_EQ(store.problem(), failure->problem) << "the start says the same";
        EXPECT_EQ(fs::is_regular_file(c.target) ? text_of(c.target) : "", before) << "what the link names is untouched";
        EXPECT_EQ(fs::exists(c.target), static_cast<bool>(c.make)) << "nothing is made where a dangling link points";
        EXPECT_FALSE(fs::exists(file.string() + ".lock"));
    }
}

// A link that changes while it is judged: the message names the file the decision was about,
// as the link is read once. Here it flips between a file that is gone and the user's settings.
TEST(SettingsStore, ARefusalNamesTheFileItJudgedWhileTheLinkFlips) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path home = fs::canonical(folder.path().toStdString());
    testing::ScopedEnv home_env("HOME", home.string());
    const fs::path file = home / ".config/Purrl/Purrl.conf";
    fs::create_directories(file.parent_path());
    const fs::path real = home / "real.conf", gone = home / "gone.conf";
    write_text(real, "[General]\ncatSoundVolume=0.5\n");
    fs::create_symlink(real, file);
    std::atomic<bool> stop = false;
    // Even rounds point the link at the real file and odd ones at the missing one. The new link is
    // made under a side name and renamed over the old, which replaces it in one step, so the path
    // never stands empty and a refusal cannot come from a missing link.
    std::thread flipper([&] {
        const fs::path next = file.string() + ".flip";
        for (int i = 0; !stop; ++i) {
            fs::remove(next);
            fs::create_symlink(i % 2 ? gone : real, next);
            fs::rename(next, file);
        }
    });
    int refusals = 0, wrong = 0;
    std::string example;
    for (int i = 0; i < 20'000; ++i) {
        const auto problem = SettingsStore(file).problem();
        if (!problem) continue;
        ++refusals;
        // The whole message is compared. A store that read the link a second time for its wording
        // could say that real.conf does not exist, which would be counted as wrong.
        if (*problem != file.string() + ": is a symbolic link to " + gone.string() + ", which does not exist; not followed") {
            ++wrong;
            example = *problem;
        }
    }
    stop = true;
    // The thread uses this test's local paths and must end before they do, and destroying a thread
    // that was not joined ends the program.
    flipper.join();
    // Without at least one refusal the count of wrong ones would be zero for no reason.
    EXPECT_GT(refusals, 0);
    EXPECT_EQ(wrong, 0) << "of " << refusals << ", e.g. " << example;
}

// What is in the way at the side name the new content is written to first is named itself.
TEST(SettingsStore, ASideFileInTheWayIsNamed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path root = folder.path().toStdString();
    struct Case {
        std::string name;
        std::function<void(const fs::path& side)> make;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"an empty folder", [](const fs::path& side) { fs::create_directory(side); },
         ": is a folder, not a file, in the way of the new settings"},
        {"a folder with a file in it", [](const fs::path& side) { fs::create_directories(side / "inside"); },
         ": is a folder, not a file, in the way of the new settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / c.name / "Purrl.conf";
        fs::create_directories(file.parent_path());
        write_text(file, "[General]\ncatSoundVolume=0.5\n");
        // Both kinds of folder are tried because they behave differently: an empty one can be
        // removed by a plain remove, one with content cannot. Neither may be cleared away or
        // written around.
        c.make(file.string() + ".new");
        const auto failure = SettingsStore(file).store("catSoundVolume", 0.25);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->problem, file.string() + ".new" + c.said);
        // The failed save leaves the old value in the settings file.
        EXPECT_EQ(general_lines(text_of(file)), "catSoundVolume=0.5");
    }
}

TEST(SettingsStore, WithoutAPlaceTheValueIsNotKeptAndNothingIsWritten) {
    // The braces matter: with round brackets in both places this line would declare a function
    // instead of a store.
    SettingsStore store{fs::path{}};
    ASSERT_TRUE(store.problem());
    EXPECT_NE(store.problem()->find("no folder"), std::string::npos);
    // No failure does not mean stored here. The next check shows that the value was dropped.
    EXPECT_FALSE(store.store("catSoundVolume", 0.4));  // said once at the start, not at each change
    EXPECT_FALSE(store.contains("catSoundVolume"));
}

}  // namespace
}  // namespace purrl::platform::qt
