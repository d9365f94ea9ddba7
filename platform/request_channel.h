#pragma once

// Linux only: how a second start of Purrl reaches the one already running. (On macOS the system
// reopens the running program itself and none of this is used.)
//
// The running Purrl listens on a Unix socket in a folder only its user can enter; a second start
// connects, writes one line naming what the user asked for, and ends. The listener takes only the
// few known lines, only from its own user, and never waits on a client.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace purrl::platform {

enum class Request { OpenSettings, ShowCat, Quit };

// The line that carries a request, line end included.
std::string request_line(Request request);
// The request a received line names, or nothing for anything else.
std::optional<Request> parse_request_line(std::string_view line);

// Where the socket lives: $XDG_RUNTIME_DIR/purrl/requests, or /tmp/purrl-<uid>/requests when the
// session has no runtime folder (as on a bare X session started by hand).
std::filesystem::path request_socket_path();

// Makes the socket's folder ours alone (0700, owned by us, not a link); false when it cannot be.
bool make_private_folder(const std::filesystem::path& folder);

// Hands a request to the running Purrl; false when none listens or it cannot be reached soon.
bool send_request(const std::filesystem::path& socket, Request request);

// The listening socket (non-blocking, close-on-exec), replacing a stale one; -1 when it cannot be made.
// Only the process that holds the single-instance lock may call this.
int listen_for_requests(const std::filesystem::path& socket);

// The next client waiting on the listening socket: a connected, non-blocking, close-on-exec
// descriptor whose peer is our own user, or -1 when none waits (a client of another user is refused).
int accept_request_client(int listening);

// The uid of a connected peer, or nothing when the system does not say.
std::optional<unsigned> peer_user(int connection);

}  // namespace purrl::platform
