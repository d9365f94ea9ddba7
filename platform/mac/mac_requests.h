#pragma once

// Requests of a second start of the program from a terminal (request_channel.h), taken inside the
// event loop. The listening socket and each client are watched by an NSFileHandle that tells the
// main run loop when they are readable; each client gets a moment to send its one line, and
// nothing it does holds up the program.

#import <Foundation/Foundation.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"
#include "platform/request_reader.h"

namespace purrl::platform::mac {

class MacRequestListener {
public:
    using Handler = std::function<void(Request)>;

    // Listens at once; without a usable socket the listener stays deaf.
    MacRequestListener(const std::filesystem::path& socket, Handler handler);
    ~MacRequestListener();
    MacRequestListener(const MacRequestListener&) = delete;
    MacRequestListener& operator=(const MacRequestListener&) = delete;

private:
    // A file descriptor watched for reading: the handle tells `readable` once per wait.
    struct Watch {
        Retained<NSFileHandle> handle;
        Retained<PurrlAction> readable;
    };
    struct Client {
        Watch watch;
        RequestReader reader;
        Retained<NSTimer> deadline;
    };

    static Watch watch(int fd, Action readable);
    static void stop_watching(const Watch& watch);
    void accept_clients();
    void read_client(int fd);
    void drop_client(int fd);

    Handler handler_;
    int listening_ = -1;
    Watch listening_watch_;
    std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace purrl::platform::mac
