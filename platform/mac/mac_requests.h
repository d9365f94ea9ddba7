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

    // Listens at once, at the first of `sockets` that can hold the socket; without one the listener
    // stays deaf. where() says where it listens and problem() what it passed over, or why it cannot.
    MacRequestListener(const std::vector<std::filesystem::path>& sockets, Handler handler);
    ~MacRequestListener();
    MacRequestListener(const MacRequestListener&) = delete;
    MacRequestListener& operator=(const MacRequestListener&) = delete;

    const std::filesystem::path& where() const { return listening_.socket; }
    const std::string& problem() const { return listening_.problem; }
    bool listens() const { return listening_.fd >= 0; }

private:
    struct Client {
        std::unique_ptr<FdWatch> watch;
        RequestReader reader;
        Retained<NSTimer> deadline;
    };

    void accept_clients();
    void read_client(int fd);
    void drop_client(int fd);

    Listening listening_;
    Handler handler_;
    std::unique_ptr<FdWatch> listening_watch_;
    std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace purrl::platform::mac
