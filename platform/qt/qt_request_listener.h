#pragma once

// Takes the requests of a second start on the request socket (request_channel.h) inside the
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

    // Listens at once; without a usable socket the listener stays deaf and problem() says why.
    RequestListener(const std::filesystem::path& socket, Handler handler);
    // Takes the socket file away with it.
    ~RequestListener() override;

    const std::string& problem() const { return listening_.problem; }

private:
    void accept_clients();

    std::filesystem::path socket_;
    Listening listening_;
    QSocketNotifier* notifier_ = nullptr;
    Handler handler_;
    int clients_ = 0;
};

}  // namespace purrl::platform::qt
