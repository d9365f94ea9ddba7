#include "startup/command_line.h"

#include <array>
#include <string_view>

#include "startup/constants.h"

namespace purrl {
namespace {

// The toolkit's own options, which it takes from the same command line: with one dash or two, and
// those that take a value with it in the next argument or after "=".
constexpr std::array<std::string_view, 15> toolkit_options_with_value = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "display", "geometry", "title", "icon", "name", "style", "stylesheet"};
constexpr std::array<std::string_view, 5> toolkit_switches = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// How many arguments a toolkit option spans at argv[i]: 0 when it is not one of the toolkit's.
int toolkit_option_span(int argc, const char* const* argv, int i) {
    std::string_view name = argv[i];
    if (name.size() < 2 || name[0] != '-') return 0;
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    if (name.starts_with("qmljsdebugger=")) return 1;
    for (const auto option : toolkit_switches)
        if (name == option) return 1;
    for (const auto option : toolkit_options_with_value) {
        if (name.starts_with(option) && name.size() > option.size() && name[option.size()] == '=') return 1;
        if (name == option) return i + 1 < argc ? 2 : 0;  // without its value the toolkit would not take it
    }
    return 0;
}

}  // namespace

Command read_command_line(int argc, const char* const* argv) {
    Command command;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The process serial number macOS may add when it starts an application that came from a
        // download; dropped on every system, so one rule holds everywhere.
        if (argument.starts_with("-psn_")) continue;
        if (const int span = toolkit_option_span(argc, argv, i)) {
            i += span - 1;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            command.kind = Command::Kind::Help;
            return command;
        }
        if (argument == "--version") {
            command.kind = Command::Kind::Version;
            return command;
        }
        platform::Request request;
        if (argument == "--show-cat") request = platform::Request::ShowCat;
        else if (argument == "--settings") request = platform::Request::OpenSettings;
        else if (argument == "--quit") request = platform::Request::Quit;
        else if (command.kind == Command::Kind::Run) {
            // A mistyped option must not pass for no option, which would open the settings window.
            command.kind = Command::Kind::Usage;
            command.unknown_argument = argument;
            continue;  // --help and --version still win
        } else continue;
        if (command.request_named) continue;  // the first request named counts
        command.request = request;
        command.request_named = true;
    }
    return command;
}

std::string help_text(const std::string& program) {
    return program + ui_text(" [옵션]\n"
                             "화면 아래로 고양이가 가끔 걸어 지나갑니다. 이미 실행 중이면 그 Purrl에 요청을 보냅니다.\n"
                             "\n"
                             "  (옵션 없음)    실행 중인 Purrl의 설정 창을 엽니다\n"
                             "  --show-cat     지금 고양이를 보여 줍니다\n"
                             "  --settings     설정 창을 엽니다\n"
                             "  --quit         실행 중인 Purrl을 끝냅니다\n"
                             "  --version      버전을 보여 줍니다\n"
                             "  --help         이 도움말을 보여 줍니다\n",
                             " [option]\n"
                             "A cat walks across the bottom of the screen now and then. When Purrl already runs, the\n"
                             "request goes to that one.\n"
                             "\n"
                             "  (no option)    open the running Purrl's settings window\n"
                             "  --show-cat     show a cat now\n"
                             "  --settings     open the settings window\n"
                             "  --quit         end the running Purrl\n"
                             "  --version      print the version\n"
                             "  --help         print this help\n");
}

std::string usage_error_text(const std::string& program, const std::string& argument) {
    return program + ui_text(": 알 수 없는 인수입니다: ", ": unknown argument: ") + argument + "\n" +
           ui_text("도움말: ", "See: ") + program + " --help\n";
}

std::string version_text() { return "Purrl " + constants().APP_VERSION + "\n"; }

}  // namespace purrl
