#pragma once

// Requests of a second start of the program (request_channel.h), taken inside the event loop. The
// listening socket and each client are watched on the main run loop; each client gets a moment to
// send its one line, and nothing it does holds up the program.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/mac/mac_cocoa.h"
#include "platform/mac/mac_fd_watch.h"
#include "platform/request_channel.h"
#include "platform/request_reader.h"

namespace purrl::platform::mac {

class MacRequestListener {
public:
    using Handler = std::function<void(Request)>;

    // Listens at once; without a usable socket the listener stays deaf and problem() says why.
    MacRequestListener(const std::filesystem::path& socket, Handler handler);
    ~MacRequestListener();
    MacRequestListener(const MacRequestListener&) = delete;
    MacRequestListener& operator=(const MacRequestListener&) = delete;

    const std::string& problem() const { return listening_.problem; }

private:
    struct Client {
        std::unique_ptr<FdWatch> watch;
        RequestReader reader;
        Retained<NSTimer> deadline;
    };

    void accept_clients();
    void read_client(int fd);
    void drop_client(int fd);

    std::filesystem::path socket_;
    Listening listening_;
    Handler handler_;
    std::unique_ptr<FdWatch> listening_watch_;
    std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace purrl::platform::mac
