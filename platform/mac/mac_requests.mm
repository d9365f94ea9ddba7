#include "platform/mac/mac_requests.h"

#include <unistd.h>

#include "platform/process/callback_guard.h"

namespace purrl::platform::mac {
namespace {

// A request is a dozen bytes sent at once; a client taking longer is not one of ours.
constexpr NSTimeInterval CLIENT_DEADLINE_SECONDS = 2.0;
constexpr std::size_t MOST_CLIENTS = 8;

}  // namespace

MacRequestListener::MacRequestListener(const std::vector<std::filesystem::path>& sockets, Handler handler)
    : places_(listen_for_requests(sockets)), handler_(std::move(handler)) {
    for (std::size_t place = 0; place < places_.sockets.size(); ++place) {
        listening_watches_.push_back(
            std::make_unique<FdWatch>(places_.sockets[place].fd, [this, place] { accept_clients(place); }));
    }
}

MacRequestListener::~MacRequestListener() {
    while (!clients_.empty()) drop_client(clients_.begin()->first);
    for (std::size_t place = 0; place < places_.sockets.size(); ++place) {
        remove_socket(places_.sockets[place]);
        // A listening socket may not end its wait when shut down: then it stays open for the life of
        // the process rather than being closed under the wait.
        FdWatch::close_after_wait(std::move(listening_watches_[place]));
    }
}

void MacRequestListener::accept_clients(std::size_t place) {
    // Clients of other users are cut off on the way.
    for (int fd; (fd = accept_request_client(places_.sockets[place].fd)) >= 0;) {
        // Too many at once: this one hears no answer, and its start says so.
        if (clients_.size() >= MOST_CLIENTS) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->watch = std::make_unique<FdWatch>(fd, [this, fd] { read_client(fd); });
        PurrlAction* late = [[PurrlAction alloc] initWithAction:[this, fd] { drop_client(fd); }];
        client->deadline = Retained<NSTimer>::retain([NSTimer scheduledTimerWithTimeInterval:CLIENT_DEADLINE_SECONDS
                                                                                      target:late
                                                                                    selector:@selector(perform:)
                                                                                    userInfo:nil
                                                                                     repeats:NO]);
        [late release];  // the timer keeps it until it fires or is invalidated
        clients_[fd] = std::move(client);
    }
    listening_watches_[place]->wait();
}

void MacRequestListener::read_client(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    Client& client = *found->second;
    const RequestReader::Step step = client.reader.read_from(fd);
    // An answer that does not reach the client (it gave up waiting) ends it: its request dies with it.
    if (step == RequestReader::Step::Waiting || (step == RequestReader::Step::Answer && answer_taken(fd))) {
        client.watch->wait();
        return;
    }
    const std::optional<Request> request = client.reader.request();
    drop_client(fd);
    // Only once the client confirmed that it heard the answer.
    if (step == RequestReader::Step::Confirmed && request) deliver([this, r = *request] { handler_(r); });
}

void MacRequestListener::drop_client(int fd) {
    const auto found = clients_.find(fd);
    if (found == clients_.end()) return;
    [found->second->deadline.get() invalidate];
    // A client let go at its deadline still has a wait pending on its descriptor; the number is
    // not free for the next client before that wait has ended.
    FdWatch::close_after_wait(std::move(found->second->watch));
    clients_.erase(found);
}

}  // namespace purrl::platform::mac
