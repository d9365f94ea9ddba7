#include "platform/requests/request_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace purrl::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::array<std::pair<Request, std::string_view>, 3> LINES = {{
    {Request::OpenSettings, "settings"},
    {Request::ShowCat, "show-cat"},
    {Request::Quit, "quit"},
}};

// How long a second start waits for the running one to say it took the line. The running Purrl
// answers as soon as its event loop reads it, so this is only reached when it is stuck.
constexpr milliseconds ANSWER_TIMEOUT{5000};
constexpr milliseconds RETRY_GAP{50};

std::string reason(int error) { return std::strerror(error); }

std::string octal_mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Non-blocking, close-on-exec and without SIGPIPE, set one by one: not every system takes them as
// flags of socket() or accept().
bool make_quiet(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
#ifdef SO_NOSIGPIPE
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) != 0) return false;
#endif
    return true;
}

int new_socket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && !make_quiet(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ssize_t send_quietly(int fd, std::string_view bytes) {
#ifdef MSG_NOSIGNAL
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
#else
    return ::send(fd, bytes.data(), bytes.size(), 0);  // SO_NOSIGPIPE is set on the socket
#endif
}

// The socket's folder, opened without following a link, so that what was checked is what is used.
class Folder {
public:
    Folder(const std::filesystem::path& path, bool make_private) { open(path, make_private); }
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }
    bool missing() const { return missing_; }
    const std::string& problem() const { return problem_; }

private:
    void open(const std::filesystem::path& path, bool make_private) {
        if (make_private && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(reason(errno));
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            missing_ = errno == ENOENT;
            if (errno != ELOOP && errno != ENOTDIR) return fail(reason(errno));
            struct stat about {};
            const bool link = ::lstat(path.c_str(), &about) == 0 && S_ISLNK(about.st_mode);
            return fail(link ? "it is a link" : "it is not a folder");
        }
        struct stat about {};
        if (::fstat(fd_, &about) != 0) return fail(reason(errno));
        if (about.st_uid != ::getuid()) return fail("it belongs to another account (uid " + std::to_string(about.st_uid) + ")");
        if ((about.st_mode & 077) == 0) return;
        if (!make_private) return fail("other accounts may enter it (mode " + octal_mode(about.st_mode) + ")");
        if (::fchmod(fd_, 0700) != 0) return fail(reason(errno));
    }

    void fail(std::string problem) {
        problem_ = std::move(problem);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    bool missing_ = false;
    std::string problem_;
};

// The socket's address. On Linux it goes through the opened folder (/proc/self/fd/N/name): the folder
// cannot be swapped after its check, and a long home folder does not meet the address's length limit.
std::optional<sockaddr_un> address_in(const Folder& folder, const std::filesystem::path& socket) {
    std::string text = socket.string();
#ifdef __linux__
    const std::string through_folder = "/proc/self/fd/" + std::to_string(folder.fd()) + "/" + socket.filename().string();
    if (::access("/proc/self/fd", X_OK) == 0) text = through_folder;
#else
    (void)folder;
#endif
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Waits for the listener's answer on a connected socket, and confirms it: only then does the
// listener carry the request out. A second start that gives up first has not confirmed.
SendOutcome await_answer(int fd) {
    const auto deadline = Clock::now() + ANSWER_TIMEOUT;
    std::string answer;
    while (answer.size() < TAKEN_LINE.size()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return {SendFailure::NotTaken, "no answer within " + std::to_string(ANSWER_TIMEOUT.count() / 1000) + " s"};
        char chunk[16];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got < 0) return {SendFailure::NotTaken, reason(errno)};
        if (got == 0) return {SendFailure::NotTaken, "it hung up without taking it"};
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    if (answer != TAKEN_LINE) return {SendFailure::NotTaken, "it gave an answer of another kind"};
    if (send_quietly(fd, CONFIRM_LINE) != static_cast<ssize_t>(CONFIRM_LINE.size())) {
        return {SendFailure::NotTaken, "it hung up before hearing back: " + reason(errno)};
    }
    return {};
}

enum class Attempt { Done, Again };

// One try at connecting and handing over the line; Again when nobody listens there yet.
Attempt try_send(const Folder& folder, const std::filesystem::path& socket, Request request, SendOutcome& outcome) {
    const auto address = address_in(folder, socket);
    if (!address) {
        outcome = {SendFailure::NobodyListens, socket.string() + ": the path is too long for a socket"};
        return Attempt::Done;
    }
    const int fd = new_socket();
    if (fd < 0) {
        outcome = {SendFailure::NobodyListens, reason(errno)};
        return Attempt::Done;
    }
    int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    if (connected != 0 && errno == EINPROGRESS) {
        pollfd ready{fd, POLLOUT, 0};
        int error = ETIMEDOUT;
        socklen_t size = sizeof error;
        if (::poll(&ready, 1, static_cast<int>(ANSWER_TIMEOUT.count())) == 1) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        errno = error;
        connected = error == 0 ? 0 : -1;
    }
    if (connected != 0) {
        const int error = errno;
        ::close(fd);
        outcome = {SendFailure::NobodyListens, reason(error)};
        // Not there yet, or its queue is full for a moment: worth another try.
        const bool passing = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        return passing ? Attempt::Again : Attempt::Done;
    }
    const auto listener = peer_user(fd);
    if (!listener || *listener != ::getuid()) {
        ::close(fd);
        outcome = {SendFailure::ListenerNotOurs,
                   listener ? "uid " + std::to_string(*listener) : std::string("the system does not say whose it is")};
        return Attempt::Done;
    }
    const std::string line = request_line(request);
    if (send_quietly(fd, line) != static_cast<ssize_t>(line.size())) {
        outcome = {SendFailure::NotTaken, reason(errno)};
    } else {
        outcome = await_answer(fd);
    }
    ::close(fd);
    return Attempt::Done;
}

}  // namespace

std::string request_line(Request request) {
    for (const auto& [known, line] : LINES) {
        if (known == request) return std::string(line) + "\n";
    }
    return {};
}

std::optional<Request> parse_request_line(std::string_view line) {
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.remove_suffix(1);
    for (const auto& [request, text] : LINES) {
        if (line == text) return request;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> request_socket_paths(const std::filesystem::path& own_folder) {
    std::vector<std::filesystem::path> places{own_folder / "run" / "requests"};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') places.push_back(std::filesystem::path(runtime) / "purrl" / "requests");
    return places;
}

std::optional<std::string> make_private_folder(const std::filesystem::path& folder) {
    const Folder opened(folder, true);
    if (opened.fd() < 0) return opened.problem();
    return std::nullopt;
}

SendOutcome send_request(const std::vector<std::filesystem::path>& sockets, Request request, milliseconds patience) {
    // The listener is at one place at most; what another place says matters only when it is not found.
    // A failure that names a fault outweighs one that only says nobody was there.
    const auto weight = [](const SendOutcome& outcome) {
        if (!outcome.failure) return 0;
        return *outcome.failure == SendFailure::NobodyListens ? 1 : 2;
    };
    const auto deadline = Clock::now() + patience;
    for (;;) {
        SendOutcome telling{SendFailure::NobodyListens, "no place for the socket"};
        bool worth_again = false;
        for (const auto& socket : sockets) {
            SendOutcome outcome;
            const Folder folder(socket.parent_path(), false);
            if (folder.fd() >= 0) {
                const Attempt attempt = try_send(folder, socket, request, outcome);
                // Success, or a listener that read the line: this is the place, whatever it said.
                if (!outcome.failure || outcome.failure == SendFailure::NotTaken) return outcome;
                worth_again = worth_again || attempt == Attempt::Again;
            } else if (folder.missing()) {
                outcome = {SendFailure::NobodyListens, socket.parent_path().string() + ": " + folder.problem()};
                worth_again = true;
            } else {
                outcome = {SendFailure::FolderNotPrivate, socket.parent_path().string() + ": " + folder.problem()};
            }
            if (weight(outcome) > weight(telling) || &socket == &sockets.front()) telling = outcome;
        }
        if (!worth_again || Clock::now() + RETRY_GAP > deadline) return telling;
        std::this_thread::sleep_for(RETRY_GAP);
    }
}

namespace {

// Whether a listener of our own user takes a connection at the socket. One whose queue is full for
// a moment is there all the same.
bool answers(const Folder& folder, const std::filesystem::path& socket) {
    const auto address = address_in(folder, socket);
    if (!address) return false;
    const int fd = new_socket();
    if (fd < 0) return false;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    const int error = errno;
    bool live = connected == 0 || error == EINPROGRESS || error == EAGAIN;
    if (connected == 0) {
        const auto listener = peer_user(fd);
        live = listener && *listener == ::getuid();
    }
    ::close(fd);
    return live;
}

}  // namespace

Listening listen_at(const std::filesystem::path& socket) {
    Listening listening;
    listening.socket = socket;
    const Folder folder(socket.parent_path(), true);
    if (folder.fd() < 0) {
        listening.problem = socket.parent_path().string() + ": " + folder.problem();
        return listening;
    }
    const std::string name = socket.filename().string();
    // We hold the single-instance lock, so a socket left here belongs to a Purrl that ended, unless
    // one answers on it: a Purrl that keeps its lock elsewhere (another XDG_DATA_HOME) runs.
    struct stat about {};
    if (::fstatat(folder.fd(), name.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(about.st_mode)) {
            listening.problem = socket.string() + ": something other than a socket is in its place";
            return listening;
        }
        if (answers(folder, socket)) {
            listening.problem = socket.string() + ": a running Purrl listens there; it is left alone";
            return listening;
        }
        ::unlinkat(folder.fd(), name.c_str(), 0);
    }
    const auto address = address_in(folder, socket);
    if (!address) {
        listening.problem = socket.string() + ": the path is too long for a socket";
        return listening;
    }
    const int fd = new_socket();
    if (fd < 0) {
        listening.problem = socket.string() + ": " + reason(errno);
        return listening;
    }
    const mode_t old_mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    const int bind_error = errno;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 8) != 0) {
        listening.problem = socket.string() + ": " + reason(bound ? errno : bind_error);
        ::close(fd);
        return listening;
    }
    if (::fstatat(folder.fd(), name.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0) {
        listening.device = about.st_dev;
        listening.inode = about.st_ino;
    }
    listening.fd = fd;
    return listening;
}

ListeningPlaces listen_for_requests(const std::vector<std::filesystem::path>& sockets) {
    ListeningPlaces places;
    for (const auto& socket : sockets) {
        Listening listening = listen_at(socket);
        if (listening.fd >= 0) {
            places.sockets.push_back(std::move(listening));
        } else {
            places.problem += (places.problem.empty() ? "" : "; ") + listening.problem;
        }
    }
    if (sockets.empty()) places.problem = "no place for the socket";
    return places;
}

std::optional<std::filesystem::path> running_listener(const std::vector<std::filesystem::path>& sockets) {
    for (const auto& socket : sockets) {
        const Folder folder(socket.parent_path(), false);
        if (folder.fd() >= 0 && answers(folder, socket)) return socket;
    }
    return std::nullopt;
}

int accept_request_client(int listening) {
    for (;;) {
        const int fd = ::accept(listening, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return -1;
        }
        // Only our own user may ask; the folder keeps others out, this makes sure.
        const auto peer = peer_user(fd);
        if (!peer || *peer != ::getuid() || !make_quiet(fd)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
}

bool answer_taken(int client) {
    return send_quietly(client, TAKEN_LINE) == static_cast<ssize_t>(TAKEN_LINE.size());
}

void remove_socket(const Listening& listening) {
    const auto& socket = listening.socket;
    struct stat about {};
    if (listening.inode == 0 || ::lstat(socket.c_str(), &about) != 0) return;
    // dev_t is signed on macOS: compared as it was stored.
    if (static_cast<unsigned long long>(about.st_dev) == listening.device && about.st_ino == listening.inode &&
        S_ISSOCK(about.st_mode)) {
        ::unlink(socket.c_str());
    }
}

std::optional<unsigned> peer_user(int connection) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t group = 0;
    if (::getpeereid(connection, &uid, &group) != 0) return std::nullopt;
    return uid;
#endif
}

}  // namespace purrl::platform
