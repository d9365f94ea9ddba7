// A second start of the program asks this one for what its menu offers: settings (also when it
// names nothing), a cat, or the end. Without a tray this is the way back to them. The system's own
// requests to end are answered the same way as the Quit item.

#include "appearance/purrl.h"
#include "startup/constants.h"
#include "startup/log.h"

namespace purrl {

void Purrl::_listen_for_requests() {
    const auto sockets = platform::request_socket_paths(constants().LOCK_DIRECTORY);
    const auto place =
        platform_.listen_for_requests(sockets, [this](platform::Request request) { _answer_request(request); });
    if (place.socket.empty()) {
        log::error(log::format(ui_text("다시 실행한 purrl의 요청을 받을 수 없음: %s",
                                       "Cannot take the requests of a second start: %s"),
                               place.problem.c_str()));
    } else if (!place.problem.empty()) {
        log::warning(log::format(ui_text("다시 실행한 purrl의 요청을 %s에서 받음: %s",
                                         "Taking the requests of a second start at %s: %s"),
                                 place.socket.c_str(), place.problem.c_str()));
    }
    platform_.observe_termination_signals([this](const std::string& signal) { _answer_termination_signal(signal); });
}

void Purrl::_answer_request(platform::Request request) {
    switch (request) {
        case platform::Request::OpenSettings: openSettings(); break;
        case platform::Request::ShowCat: showCat(); break;
        case platform::Request::Quit: quitApp(); break;
    }
}

void Purrl::_answer_termination_signal(const std::string& signal) {
    log::info(log::format(ui_text("%s 신호를 받아 종료함", "Received %s: quitting"), signal.c_str()));
    quitApp();
}

}  // namespace purrl
