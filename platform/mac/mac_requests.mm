#include "platform/mac/mac_requests.h"

#include <unistd.h>

#include "platform/callback_guard.h"
#include "platform/request_channel.h"

namespace purrl::platform::mac {
namespace {

constexpr NSTimeInterval CLIENT_DEADLINE_SECONDS = 2.0;
constexpr std::size_t MOST_CLIENTS = 8;

}  // namespace

MacRequestListener::Watch MacRequestListener::watch(int fd, Action readable) {
    Watch made{Retained<NSFileHandle>::adopt([[NSFileHandle alloc] initWithFileDescriptor:fd closeOnDealloc:NO]),
               Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(readable)])};
    [[NSNotificationCenter defaultCenter] addObserver:made.readable.get()
                                             selector:@selector(perform:)
                                                 name:NSFileHandleDataAvailableNotification
                                               object:made.handle.get()];
    [made.handle.get() waitForDataInBackgroundAndNotify];
    return made;
}

void MacRequestListener::stop_watching(const Watch& watch) {
    // The centre does not keep its observers: one that goes must be taken off first.
    [[NSNotificationCenter defaultCenter] removeObserver:watch.readable.get()];
}

MacRequestListener::MacRequestListener(const std::filesystem::path& socket, Handler handler)
    : handler_(std::move(handler)) {
    listening_ = listen_for_requests(socket);
    if (listening_ < 0) return;
    listening_watch_ = watch(listening_, [this] { accept_clients(); });
}

MacRequestListener::~MacRequestListener() {
    while (!clients_.empty()) drop_client(clients_.begin()->first);
    if (listening_ < 0) return;
    stop_watching(listening_watch_);
    ::close(listening_);
}

void MacRequestListener::accept_clients() {
    // accept_request_client() refuses anyone but our own user.
    for (int fd; (fd = accept_request_client(listening_)) >= 0;) {
        if (clients_.size() >= MOST_CLIENTS) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->watch = watch(fd, [this, fd] { read_client(fd); });
        PurrlAction* late = [[PurrlAction alloc] initWithAction:[this, fd] { drop_client(fd); }];
        client->deadline = Retained<NSTimer>::retain([NSTimer scheduledTimerWithTimeInterval:CLIENT_DEADLINE_SECONDS
                                                                                      target:late
                                                                                    selector:@selector(perform:)
                                                                                    userInfo:nil
                                                                                     repeats:NO]);
        [late release];
        clients_[fd] = std::move(client);
    }
    [listening_watch_.handle.get() waitForDataInBackgroundAndNotify];
}

void MacRequestListener::read_client(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    Client& client = *found->second;
    if (client.reader.read_from(fd) == RequestReader::Step::Waiting) {
        [client.watch.handle.get() waitForDataInBackgroundAndNotify];
        return;
    }
    const std::optional<Request> request = client.reader.request();
    drop_client(fd);
    if (request) deliver([this, r = *request] { handler_(r); });
}

void MacRequestListener::drop_client(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    stop_watching(found->second->watch);
    [found->second->deadline.get() invalidate];
    clients_.erase(found);
    ::close(fd);
}

}  // namespace purrl::platform::mac
