#pragma once

// Takes the requests of a second start on the request socket (request_channel.h) inside the
// event loop. Each client gets a moment to send its line and confirm the answer; a silent, slow or
// chatty one is cut off, and nothing it does holds up the program. A confirmed request is carried
// out from the event loop once the client's own callback is over, so the handler may end the
// program, or stop() the listener, without pulling the client out from under itself.

#include <QObject>
#include <functional>

#include "platform/requests/request_channel.h"

class QSocketNotifier;

namespace purrl::platform::qt {

class RequestListener final : public QObject {
public:
    using Handler = std::function<void(Request)>;

    // Listens at once, at each of `sockets` that can hold a socket; without one the listener stays
    // deaf. where() says where it listens first and problem() each place it cannot listen at, and why.
    RequestListener(const std::vector<std::filesystem::path>& sockets, Handler handler);
    // Takes the socket file away with it.
    ~RequestListener() override;

    // Takes no more requests and takes the socket file away; the object stays whole.
    void stop();

    std::filesystem::path where() const { return listens() ? places_.sockets.front().socket : std::filesystem::path(); }
    const std::string& problem() const { return places_.problem; }
    bool listens() const { return !places_.sockets.empty(); }

private:
    void accept_clients(int listening);

    ListeningPlaces places_;
    std::vector<QSocketNotifier*> notifiers_;
    Handler handler_;
    int clients_ = 0;
};

}  // namespace purrl::platform::qt
