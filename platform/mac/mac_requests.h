#pragma once

// Requests of a second start of the program (request_channel.h), taken inside the event loop. The
// listening socket and each client are watched on the main run loop; each client gets a moment to
// send its one line, and nothing it does holds up the program.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/mac/mac_cocoa.h"
#include "platform/mac/mac_fd_watch.h"
#include "platform/requests/request_channel.h"
#include "platform/requests/request_reader.h"

namespace purrl::platform::mac {

class MacRequestListener {
public:
    using Handler = std::function<void(Request)>;

    // Listens at once, at each of `sockets` that can hold a socket; without one the listener stays
    // deaf. where() says where it listens first and problem() each place it cannot listen at, and why.
    MacRequestListener(const std::vector<std::filesystem::path>& sockets, Handler handler);
    ~MacRequestListener();
    MacRequestListener(const MacRequestListener&) = delete;
    MacRequestListener& operator=(const MacRequestListener&) = delete;

    std::filesystem::path where() const { return listens() ? places_.sockets.front().socket : std::filesystem::path(); }
    const std::string& problem() const { return places_.problem; }
    bool listens() const { return !places_.sockets.empty(); }

private:
    struct Client {
        std::unique_ptr<FdWatch> watch;
        RequestReader reader;
        Retained<NSTimer> deadline;
    };

    void accept_clients(std::size_t place);
    void read_client(int fd);
    void drop_client(int fd);

    ListeningPlaces places_;
    Handler handler_;
    std::vector<std::unique_ptr<FdWatch>> listening_watches_;  // one a place, in its order
    std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace purrl::platform::mac
