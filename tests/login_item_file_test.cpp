// The launch-at-login files (the macOS property list and the Linux autostart entry) and the way the
// helper command is run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "controls/login_item_file.h"
#include "controls/run_command.h"
#include "startup/failure.h"
#include "tests/support/temp_folder.h"

// Checks two generators of login files and the runner of helper commands. The generated text is
// compared with exact strings, then read back by readers that do not share the generator's code:
// Python's plistlib, the small parser below and desktop-file-validate. The runner is tested
// through small shell scripts placed first on PATH, which leave what they saw in a record file.
// python3 and desktop-file-validate must be installed, because run_capturing finds them through
// PATH and a failed start fails the test.
extern char** environ;

namespace purrl::testing {
namespace {


std::filesystem::path write_script(const TempFolder& folder, const std::string& name, const std::string& body) {
    // The interpreter line must come first, since the kernel reads it to run the file directly
    // with no shell asked for by the caller.
    const auto path = folder.write(name, "#!/bin/sh\n" + body);
    // Without an execute bit the script could not be started; ACommandThatCannotStartIsAFailure
    // sets 0644 to get exactly that.
    chmod(path.c_str(), 0755);
    return path;
}

// Runs a program with its standard output going to `output`; gives its exit status.
int run_capturing(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened in the child, so this process keeps its own standard output. O_TRUNC lets
    // several runs share one output file, each leaving only its own text. Standard error is not
    // redirected.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers borrow from `arguments`, which outlives the spawn, and the null at the end
    // marks where the list stops. `arguments` needs at least the program name, as argv[0] is what
    // gets looked up.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns the error number itself and does not report through errno, so the
    // result is kept and tested after the actions are destroyed on both paths.
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child ends; only that case is tried again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status, so it gives -1, which no real status (0 to
    // 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empty parts are kept, so n separators always give n + 1 parts: "a", NUL, NUL, "b" gives "a", "",
// "b", and empty text gives one empty part. Empty arguments could not be checked otherwise.
std::vector<std::string> split_on_nul(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// ---------------------------------------------------------------- property list

TEST(LoginItemFileTest, PropertyListForAPlainPathByteForByte) {
    EXPECT_EQ(launch_agent_plist("com.example.purrl", {"/Applications/Purrl.app/Contents/MacOS/Purrl"}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>Label</key>\n"
              "\t<string>com.example.purrl</string>\n"
              "\t<key>ProcessType</key>\n"
              "\t<string>Interactive</string>\n"
              "\t<key>ProgramArguments</key>\n"
              "\t<array>\n"
              "\t\t<string>/Applications/Purrl.app/Contents/MacOS/Purrl</string>\n"
              "\t</array>\n"
              "\t<key>RunAtLoad</key>\n"
              "\t<true/>\n"
              "</dict>\n"
              "</plist>\n");
}

// Label and argument are both escaped. An ampersand has to be replaced once only: "<&>" becomes
// "&lt;&amp;&gt;", not a second escape of the first one's ampersand.
TEST(LoginItemFileTest, PropertyListEscapesMarkup) {
    const std::string plist = launch_agent_plist("com.example.<&>", {"/a&b/<c>/d"});
    EXPECT_NE(plist.find("\t<string>com.example.&lt;&amp;&gt;</string>\n"), std::string::npos);
    EXPECT_NE(plist.find("\t\t<string>/a&amp;b/&lt;c&gt;/d</string>\n"), std::string::npos);
}

// Python's own property-list reader gets back exactly what went in, however odd the path.
TEST(LoginItemFileTest, NastyPathsParseBackWithPlistlib) {
    struct Case {
        std::string label;
        std::vector<std::string> arguments;
    };
    // Some cases have a particular trap. A literal "&amp;" in a path must come back as those five
    // characters, "]]>" may not stand raw in XML text, and an XML parser turns a raw carriage
    // return into a line feed, so it survives only as a character reference. The last case also
    // ends with an empty argument that must not vanish.
    const std::vector<Case> cases = {
        {"com.example.purrl", {"/Users/Kim Cheolsu/Applications/Purrl.app/Contents/MacOS/Purrl"}},
        {"com.example.purrl.en", {"/Users/o'neil/\"quoted\"/Purrl"}},
        {"com.example.purrl", {"/tmp/cats & dogs/<b>/a>b/]]>/&amp;/Purrl"}},
        {"com.example.purrl", {"/tmp/100%/%s%n/Purrl"}},
        {"com.example.purrl", {"/Users/김철수/응용 프로그램/고양이.app/Contents/MacOS/Purrl"}},
        {"com.example.<&>\"'", {"/tmp/tab\there/line\nfeed/cr\rreturn/Purrl", "--flag", ""}},
    };
    // One reader for all the cases: each file is read back into a file beside it.
    TempFolder folder;
    // Fields are joined with NUL because XML text cannot contain it, so it cannot clash with an
    // argument. The keys come out in file order, and repr shows that RunAtLoad is a real boolean:
    // the text "true" would print with quotes.
    const std::string reader =
        "import plistlib, sys\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, 'rb') as f: d = plistlib.load(f)\n"
        "    out = [','.join(d.keys()), d['Label'], d['ProcessType'], repr(d['RunAtLoad'])] + d['ProgramArguments']\n"
        "    with open(name + '.parsed', 'wb') as f: f.write('\\0'.join(out).encode('utf-8'))\n";
    // With -c, Python puts "-c" in sys.argv[0], so the file names appended below start at
    // sys.argv[1].
    std::vector<std::string> command = {"python3", "-c", reader};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto file = folder.write("agent" + std::to_string(i) + ".plist",
                                       launch_agent_plist(cases[i].label, cases[i].arguments));
        command.push_back(file.string());
    }
    // A file that fails to parse ends the reader with a nonzero status, and later results would
    // not exist, so the test stops here.
    ASSERT_EQ(run_capturing(command, folder / "reader.out"), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].arguments.front());
        std::vector<std::string> expected = {"Label,ProcessType,ProgramArguments,RunAtLoad", cases[i].label,
                                             "Interactive", "True"};
        expected.insert(expected.end(), cases[i].arguments.begin(), cases[i].arguments.end());
        EXPECT_EQ(split_on_nul(read_file(folder / ("agent" + std::to_string(i) + ".plist.parsed"))), expected);
    }
}

TEST(LoginItemFileTest, TextXmlCannotCarryIsRefused) {
    // The NUL case gives its length, since a plain C string would end at the NUL. The other
    // literals are split because a hex escape takes every hex digit after it: "\x01b" would be the
    // single byte 0x1B. U+FFFE is well-formed UTF-8, yet XML excludes it.
    const std::vector<std::string> cases = {
        std::string("/a\0b", 4),  // NUL
        "/a\x01" "b",             // a control character
        "/a\x1B" "b",             // escape
        "/a\xFF" "b",             // not UTF-8
        "/a\xC0\xAF" "b",         // an overlong slash
        "/a\xED\xA0\x80" "b",     // a UTF-16 surrogate
        "/a\xEF\xBF\xBE" "b",     // U+FFFE
        "/a\xE2\x82",             // cut short
    };
    // Each text is tried as an argument and as the label, with the other field valid, so neither
    // check can stand in for the other.
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_THROW(launch_agent_plist("com.example.purrl", {path}), Failure);
        EXPECT_THROW(launch_agent_plist(path, {"/ok"}), Failure);
    }
}

// ---------------------------------------------------------------- autostart entry

// Reads a string value back through the desktop-entry escapes. Nothing when an escape is unknown.
std::optional<std::string> read_string_value(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has nothing to
        // escape and breaks the rule.
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case 's': text += ' '; break;
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case '\\': text += '\\'; break;
            default: return std::nullopt;
        }
    }
    return text;
}

// Reads an Exec value back the way the desktop-entry rules tell a launcher to: the string escapes first,
// then the quoting, then "%%". Nothing when the value breaks a rule.
std::optional<std::vector<std::string>> parse_exec(const std::string& value) {
    // The order undoes the writer's steps from the outside in. For the path /a$b the file holds
    // "/a\\$b" in quotes; the string escapes leave "/a\$b", and the quoting rules then leave /a$b.
    const auto unescaped = read_string_value(value);
    if (!unescaped) return std::nullopt;
    const std::string& line = *unescaped;
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    // The loop header does not advance i: a space skips one character, and each word branch leaves
    // i just past its word.
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Inside quotes a backslash may stand only before a quote, backtick, dollar sign
                // or backslash. Stepping over it lets the line below add the escaped character
                // itself.
                if (line[i] == '\\') {
                    if (i + 1 == line.size() || std::string("\"`$\\").find(line[i + 1]) == std::string::npos)
                        return std::nullopt;
                    ++i;
                }
                word += line[i];
            }
            // An argument is quoted whole or not at all, so a missing closing quote, or text
            // touching it as in "a"b, is refused.
            if (!closed || (i < line.size() && line[i] != ' ')) return std::nullopt;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                // The cast matters where char is signed: the bytes of a Korean path would be
                // negative, fall below 0x20 and be taken for control characters.
                if (reserved.find(line[i]) != std::string::npos || static_cast<unsigned char>(line[i]) < 0x20)
                    return std::nullopt;
                word += line[i];
            }
        }
        std::string expanded;
        // Percent signs are handled after the words are split, for quoted and bare words alike:
        // 100%% gives 100%, while %U or a lone % at the end is refused.
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (word[k] != '%') {
                expanded += word[k];
                continue;
            }
            if (k + 1 == word.size() || word[k + 1] != '%') return std::nullopt;  // a field code
            expanded += '%';
            ++k;
        }
        // A quoted empty word, "", still counts as an argument, so the push does not depend on the
        // word having text.
        arguments.push_back(expanded);
    }
    return arguments;
}

TEST(LoginItemFileTest, AutostartEntryForAPlainPath) {
    EXPECT_EQ(autostart_entry("Purrl", {"/usr/bin/purrl"}, "/usr/bin/purrl"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Purrl\n"
              "TryExec=/usr/bin/purrl\n"
              "Exec=/usr/bin/purrl\n"
              "X-GNOME-Autostart-enabled=true\n");
    // The command may start with env; the login checks for the program itself.
    EXPECT_EQ(autostart_entry("Purrl English", {"env", "PURRL_LANGUAGE=en", "/usr/bin/purrl_en"}, "/usr/bin/purrl_en"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Purrl English\n"
              "TryExec=/usr/bin/purrl_en\n"
              "Exec=env PURRL_LANGUAGE=en /usr/bin/purrl_en\n"
              "X-GNOME-Autostart-enabled=true\n");
}

TEST(LoginItemFileTest, ExecQuotingAsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        std::string exec;
    };
    // Quoting and string escaping stack up. The one backslash in /a\b is doubled by quoting and
    // doubled again by the string escapes, making four in the file and eight in this source. A
    // percent sign is doubled but needs no quotes by itself, while a tab needs quotes and is then
    // written as \t.
    const std::vector<Case> cases = {
        {{"/usr/bin/purrl"}, "/usr/bin/purrl"},
        {{"/home/kim/my apps/purrl"}, "\"/home/kim/my apps/purrl\""},
        {{"/a\"b"}, "\"/a\\\\\"b\""},
        {{"/a$b"}, "\"/a\\\\$b\""},
        {{"/a`b"}, "\"/a\\\\`b\""},
        {{"/a\\b"}, "\"/a\\\\\\\\b\""},
        {{"/100%/x"}, "/100%%/x"},
        {{"/a b%"}, "\"/a b%%\""},
        {{"/홈/고양이"}, "/홈/고양이"},
        {{"/a\tb"}, "\"/a\\tb\""},
        {{"/a", "--x", ""}, "/a --x \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(desktop_exec_value(c.arguments), c.exec);
    }
}

TEST(LoginItemFileTest, NastyPathsSurviveTheExecLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"/home/김 철수/.local/bin/purrl"},
        {"/tmp/o'neil/\"quoted\"/purrl"},
        {"/tmp/cats & dogs/<b>/a>b|c;d/purrl"},
        {"/tmp/100%/%U %f/purrl"},
        {"/tmp/$HOME/`id`/$(id)/purrl"},
        {"/tmp/back\\slash/\\\\/purrl"},
        {"/tmp/~/#/*?/(x)/purrl"},
        {"/tmp/tab\there/line\nfeed/cr\rreturn/purrl"},
        {"/tmp/a", "two words", "", "%%"},
    };
    TempFolder folder;
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        // The first argument is also passed as the program, so the same odd path goes through both
        // Exec and TryExec.
        const std::string entry = autostart_entry("Purrl", arguments, arguments.front());
        // The leading newline ties the match to the start of a line; a bare "Exec=" would be found
        // inside "TryExec=" first.
        const auto exec_at = entry.find("\nExec=");
        ASSERT_NE(exec_at, std::string::npos);
        // 6 is the length of "\nExec=", and 9 below that of "\nTryExec=". The value runs to the
        // next raw newline, so a newline in a path left unescaped would cut it short and fail the
        // comparison.
        const auto value_start = exec_at + 6;
        const std::string value = entry.substr(value_start, entry.find('\n', value_start) - value_start);
        EXPECT_EQ(parse_exec(value), arguments) << value;
        const auto try_at = entry.find("\nTryExec=");
        ASSERT_NE(try_at, std::string::npos);
        const auto path_start = try_at + 9;
        // TryExec is a plain string, not a command line: only the string escapes apply, so quotes
        // and percent signs in the path must not be changed by the Exec rules.
        EXPECT_EQ(read_string_value(entry.substr(path_start, entry.find('\n', path_start) - path_start)),
                  arguments.front());

        // The desktop's own checker agrees that the entry follows the rules.
        const auto file = folder.write("purrl.desktop", entry);
        EXPECT_EQ(run_capturing({"desktop-file-validate", file.string()}, folder / "validate.out"), 0)
            << read_file(folder / "validate.out");
    }
}

TEST(LoginItemFileTest, TextADesktopEntryCannotCarryIsRefused) {
    // Each text is tried in the command and then as the program path, with the other one valid.
    for (const std::string& path : {std::string("/a\0b", 4), std::string("/a\x01" "b"), std::string("/a\x7F" "b"),
                                   std::string("/a\xFF" "b"), std::string("/a\xC0\xAF" "b")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(autostart_entry("Purrl", {path}, "/usr/bin/purrl"), Failure);
        EXPECT_THROW(autostart_entry("Purrl", {"/usr/bin/purrl"}, path), Failure);
    }
    EXPECT_THROW(autostart_entry("Purrl", {}, "/usr/bin/purrl"), Failure);
    EXPECT_THROW(autostart_entry("Purrl", {"purrl"}, "purrl"), Failure);  // a login has no working folder
}

// ---------------------------------------------------------------- running the helper command

class LoginCommandTest : public ::testing::Test {
protected:
    // Must stay the first member: the two variables below are built from its path, and members are
    // destroyed in reverse, so the folder outlives them.
    TempFolder folder;
    // The test's own bin folder comes first so its scripts are found before others; the rest of
    // PATH stays because the scripts call tools such as cat.
    ScopedEnv path{"PATH", (folder / "bin").string() + ":" + std::getenv("PATH")};
    ScopedEnv record{"PURRL_TEST_RECORD", (folder / "record").string()};
};

TEST_F(LoginCommandTest, ArgumentsArriveAsSeparateWordsWithoutAShell) {
    // The script ends each argument with NUL, since the arguments themselves contain spaces and a
    // newline. They are data to printf, not its format, so "%s" is recorded as it stands.
    write_script(folder, "bin/purrl-record",
                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$PURRL_TEST_RECORD\"\n");
    // This file appears only if something interprets the touch commands hidden in the arguments;
    // likewise a shell could expand "*" into file names.
    const std::string pwned = (folder / "pwned").string();
    const std::vector<std::string> arguments = {
        "two words", "$(touch " + pwned + ")", "; touch " + pwned, "`touch " + pwned + "`", "*", "'q'", "\"dq\"",
        "",          "%s",                      "김철수",          "a\nb",
    };
    std::vector<std::string> command = {"purrl-record"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run_command(command);

    std::string recorded = read_file(folder / "record");
    ASSERT_FALSE(recorded.empty());
    recorded.pop_back();  // the last separator
    EXPECT_EQ(split_on_nul(recorded), arguments);
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST_F(LoginCommandTest, OutputIsDroppedAndInputIsEmpty) {
    write_script(folder, "bin/purrl-noisy",
                 "echo to-stdout\necho to-stderr >&2\ncat > \"$PURRL_TEST_RECORD\"\n");
    // Our own output goes to a file while the command runs, to see whether anything reaches it.
    const auto capture = folder / "ours";
    // Text still buffered would otherwise be written after the switch and land in the capture
    // file.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    const int sink = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(sink, 0);
    // dup2 makes standard output and error refer to the file by themselves, so the extra
    // descriptor can be closed before the command starts.
    dup2(sink, STDOUT_FILENO);
    dup2(sink, STDERR_FILENO);
    close(sink);
    run_command({"purrl-noisy"});
    // The real output is put back before any check, so that a failure message reaches the terminal
    // and not the capture file.
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);

    EXPECT_EQ(read_file(capture), "");
    // The script's cat copies its input here. The file existing shows that the script ran; it
    // being empty shows that the input ended at once.
    EXPECT_TRUE(std::filesystem::exists(folder / "record"));
    EXPECT_EQ(read_file(folder / "record"), "");
}

TEST_F(LoginCommandTest, WaitsForTheCommandAndIgnoresItsStatus) {
    write_script(folder, "bin/purrl-fails", "echo done > \"$PURRL_TEST_RECORD\"\nexit 3\n");
    EXPECT_NO_THROW(run_command({"purrl-fails"}));
    EXPECT_EQ(read_file(folder / "record"), "done\n");
    // Waited for means reaped: no child of ours is left, running or finished.
    errno = 0;
    // With WNOHANG a running child would give 0 and a finished one its pid; -1 with ECHILD is left
    // only when there are no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(LoginCommandTest, ACommandThatCannotStartIsAFailure) {
    folder.write("bin/purrl-not-executable", "#!/bin/sh\n");
    chmod((folder / "bin/purrl-not-executable").c_str(), 0644);
    // PATH is replaced, not extended, so launchctl is not found even on a Mac, where the real
    // command would otherwise run.
    ScopedEnv only_ours{"PATH", (folder / "bin").string()};
    EXPECT_THROW(run_command({"launchctl", "bootout", "gui/0/com.example.purrl"}), Failure);
    EXPECT_THROW(run_command({"purrl-not-executable"}), Failure);  // no execute bit stops even root
    // A command with no words and one whose program name is empty are separate cases, and both
    // must fail.
    EXPECT_THROW(run_command({}), Failure);
    EXPECT_THROW(run_command({""}), Failure);
}

}  // namespace
}  // namespace purrl::testing
