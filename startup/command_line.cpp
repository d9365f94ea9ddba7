#include "startup/command_line.h"

#include <string_view>

#include "startup/constants.h"

namespace purrl {

Command read_command_line(int argc, const char* const* argv) {
    Command command;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            command.kind = Command::Kind::Help;
            return command;
        }
        if (argument == "--version") {
            command.kind = Command::Kind::Version;
            return command;
        }
        if (command.request_named) continue;  // the first request named counts
        if (argument == "--show-cat") command.request = platform::Request::ShowCat;
        else if (argument == "--settings") command.request = platform::Request::OpenSettings;
        else if (argument == "--quit") command.request = platform::Request::Quit;
        else continue;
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

std::string version_text() { return "Purrl " + constants().APP_VERSION + "\n"; }

}  // namespace purrl
