#include "platform/qt/qt_request_listener.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/callback_guard.h"
#include "platform/request_reader.h"

namespace purrl::platform::qt {
namespace {

// A request is a dozen bytes sent at once; anything taking longer is not one of ours.
constexpr int CLIENT_DEADLINE_MS = 2000;
constexpr int MOST_CLIENTS = 8;

// One connected client: reads its line without blocking, answers it at most once, then goes.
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
        if (reader_.read_from(fd_) == RequestReader::Step::Waiting) return;
        if (const auto& request = reader_.request()) {
            answer_taken(fd_);
            deliver([this, r = *request] { handler_(r); });
        }
        finish();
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

RequestListener::RequestListener(const std::filesystem::path& socket, Handler handler)
    : socket_(socket), listening_(listen_for_requests(socket)), handler_(std::move(handler)) {
    if (listening_.fd < 0) return;
    notifier_ = new QSocketNotifier(listening_.fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { accept_clients(); });
}

RequestListener::~RequestListener() {
    if (listening_.fd < 0) return;
    remove_socket(socket_, listening_);
    ::close(listening_.fd);
}

void RequestListener::accept_clients() {
    for (;;) {
        const int fd = accept_request_client(listening_.fd);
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
