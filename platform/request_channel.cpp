/*
 * Carries one-word requests from one process to another over a Unix stream socket. The sending
 * side turns a Request into its line and sends it in one piece; the listening side checks the
 * folder, clears a leftover socket, binds and returns a descriptor the caller must close. Writing
 * and parsing share one table, so the two cannot drift apart. Failures come back as false, -1 or
 * nothing.
 */
#include "platform/request_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace purrl::platform {
namespace {

constexpr std::array<std::pair<Request, std::string_view>, 3> LINES = {{
    {Request::OpenSettings, "settings"},
    {Request::ShowCat, "show-cat"},
    {Request::Quit, "quit"},
}};

// How long a second start waits for the running one to take its line.
constexpr int SEND_TIMEOUT_MS = 1000;

// The path must leave room for its closing zero: where sun_path has 108 bytes, as on Linux, 107
// characters fit and 108 give nothing, rather than a shortened path that names another place.
std::optional<sockaddr_un> address_of(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socket.string();
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

}  // namespace

std::string request_line(Request request) {
    for (const auto& [known, line] : LINES) {
        if (known == request) return std::string(line) + "\n";
    }
    return {};
}

std::optional<Request> parse_request_line(std::string_view line) {
    // The line end is required: "quit\n" gives Quit, while "quit" alone and "quit\r\n" give
    // nothing.
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.remove_suffix(1);
    for (const auto& [request, text] : LINES) {
        if (line == text) return request;
    }
    return std::nullopt;
}

std::filesystem::path request_socket_path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is passed over, since it would lead to a different place from each
    // working directory.
    if (runtime && runtime[0] == '/') return std::filesystem::path(runtime) / "purrl" / "requests";
    return std::filesystem::path("/tmp") / ("purrl-" + std::to_string(::getuid())) / "requests";
}

bool make_private_folder(const std::filesystem::path& folder) {
    // Makes the last level only, so a missing parent fails. A folder that already exists goes on
    // to the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat about {};
    // lstat: a link here, even to a folder of ours, could be swapped for one that is not.
    if (::lstat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode) || about.st_uid != ::getuid()) return false;
    // Any bit for group or others counts: 0755 is tightened to 0700, while 0500 stays as it is.
    if ((about.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

bool send_request(const std::filesystem::path& socket, Request request) {
    const auto address = address_of(socket);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 || errno == EINPROGRESS ||
        errno == EAGAIN) {
        const std::string line = request_line(request);
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, SEND_TIMEOUT_MS) == 1 && (ready.revents & POLLOUT)) {
            // True means the kernel took the whole line, not that the listener has read it.
            // MSG_NOSIGNAL turns a listener that hung up into an error instead of a SIGPIPE that
            // would end this process.
            sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
        }
    }
    ::close(fd);
    return sent;
}

int listen_for_requests(const std::filesystem::path& socket) {
    const auto address = address_of(socket);
    if (!address || !make_private_folder(socket.parent_path())) return -1;
    // We hold the single-instance lock, so whatever socket is left here belongs to a Purrl that ended.
    struct stat about {};
    if (::lstat(socket.c_str(), &about) == 0) {
        // The old name must go, or bind() fails with EADDRINUSE; anything but a socket is left
        // untouched.
        if (!S_ISSOCK(about.st_mode)) return -1;
        ::unlink(socket.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // The mask denies group and others the socket file from the moment bind() makes it. It holds
    // for the whole process, so it is put back straight after.
    const mode_t old_mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<unsigned> peer_user(int connection) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return credentials.uid;
#else
    (void)connection;
    return std::nullopt;
#endif
}

}  // namespace purrl::platform
