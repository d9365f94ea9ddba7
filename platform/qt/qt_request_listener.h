#pragma once

// Linux: takes the requests of a second start on the request socket (request_channel.h) inside the
// event loop. Each client gets a moment to send its one line; a silent, slow or chatty one is cut
// off, and nothing it does holds up the program.

#include <QObject>
#include <functional>

#include "platform/request_channel.h"

class QSocketNotifier;

namespace purrl::platform::qt {

class RequestListener final : public QObject {
public:
    using Handler = std::function<void(Request)>;

    // Listens at once; without a usable socket the listener stays deaf.
    RequestListener(const std::filesystem::path& socket, Handler handler);
    ~RequestListener() override;

private:
    void accept_clients();

    int listening_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    Handler handler_;
    int clients_ = 0;
};

}  // namespace purrl::platform::qt
