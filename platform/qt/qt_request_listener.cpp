#include "platform/qt/qt_request_listener.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/process/callback_guard.h"
#include "platform/requests/request_reader.h"

namespace purrl::platform::qt {
namespace {

// A request is a dozen bytes sent at once; anything taking longer is not one of ours.
constexpr int CLIENT_DEADLINE_MS = 2000;
constexpr int MOST_CLIENTS = 8;

// One connected client: reads its line without blocking, answers it at most once, hands the request
// on once the client confirmed the answer, then goes.
class Client final : public QObject {
public:
    Client(int fd, QObject* parent, std::function<void(Request)> handler, std::function<void()> gone)
        : QObject(parent), fd_(fd), handler_(std::move(handler)), gone_(std::move(gone)) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(CLIENT_DEADLINE_MS, this, [this] { finish(); });
    }
    ~Client() override {
        if (fd_ >= 0) ::close(fd_);
        gone_();
    }

private:
    void read() {
        switch (reader_.read_from(fd_)) {
            case RequestReader::Step::Waiting: return;
            case RequestReader::Step::Answer:
                // A client that gave up waiting has hung up: its request dies with it.
                if (!answer_taken(fd_)) finish();
                return;
            case RequestReader::Step::Confirmed:
                // After this callback, from the event loop: the handler may end the program.
                QTimer::singleShot(0, parent(), [handler = handler_, r = *reader_.request()] { deliver([&] { handler(r); }); });
                finish();
                return;
            case RequestReader::Step::Finished: finish(); return;
        }
    }

    void finish() {
        if (done_) return;
        done_ = true;
        notifier_->setEnabled(false);
        deleteLater();
    }

    int fd_;
    std::function<void(Request)> handler_;
    std::function<void()> gone_;
    QSocketNotifier* notifier_ = nullptr;
    RequestReader reader_;
    bool done_ = false;
};

}  // namespace

RequestListener::RequestListener(const std::vector<std::filesystem::path>& sockets, Handler handler)
    : places_(listen_for_requests(sockets)), handler_(std::move(handler)) {
    for (const Listening& listening : places_.sockets) {
        auto* notifier = new QSocketNotifier(listening.fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd = listening.fd] { accept_clients(fd); });
        notifiers_.push_back(notifier);
    }
}

RequestListener::~RequestListener() {
    stop();
    // The clients go while the listener they report to is still whole.
    qDeleteAll(notifiers_);
    notifiers_.clear();
    qDeleteAll(QObjectList(children()));
}

void RequestListener::stop() {
    for (auto* notifier : notifiers_) notifier->setEnabled(false);
    for (Listening& listening : places_.sockets) {
        if (listening.fd < 0) continue;
        remove_socket(listening);
        ::close(listening.fd);
        listening.fd = -1;
    }
}

void RequestListener::accept_clients(int listening) {
    for (;;) {
        const int fd = accept_request_client(listening);
        if (fd < 0) return;
        // Too many at once: this one hears no answer, and its start says so.
        if (clients_ >= MOST_CLIENTS) {
            ::close(fd);
            continue;
        }
        ++clients_;
        new Client(fd, this, handler_, [this] { --clients_; });
    }
}

}  // namespace purrl::platform::qt
