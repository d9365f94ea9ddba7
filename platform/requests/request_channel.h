#pragma once

// How a second start of Purrl reaches the one already running.
//
// The running Purrl listens on a Unix socket in a folder only its user can enter; a second start
// connects, writes one line naming what the user asked for, waits for the line that says it was
// taken, and confirms that it heard it. The listener carries a request out only once it is
// confirmed: a second start that gave up waiting (the running Purrl was stopped, say) has hung up
// without confirming, and its line, read later, does nothing. Both ends check that the other is the
// same user: the listener takes only the few known lines, only from its own user, and never waits on
// a client; a second start talks only through a folder of its own to a listener of its own.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrl::platform {

enum class Request { OpenSettings, ShowCat, Quit };

// The line that carries a request, line end included.
std::string request_line(Request request);
// The request a received line names, or nothing for anything else.
std::optional<Request> parse_request_line(std::string_view line);
// The listener's answer once it has read a request.
inline constexpr std::string_view TAKEN_LINE = "taken\n";
// A second start's reply once it heard TAKEN_LINE: from here on it counts the request as handed over.
inline constexpr std::string_view CONFIRM_LINE = "go\n";

// Where the socket lives: <own_folder>/run/requests, where own_folder is a folder in the user's own
// files (the lock's), so no other account can make the socket's folder first, as it could in /tmp;
// and $XDG_RUNTIME_DIR/purrl/requests when the session has a runtime folder. The running Purrl listens
// at each that can hold a socket, so a second start finds it whatever runtime folder it was given
// (none from cron or ssh, another after su); a second start tries them in this order, its lock's
// own place first, so that a request meant for the Purrl holding that lock reaches that one.
std::vector<std::filesystem::path> request_socket_paths(const std::filesystem::path& own_folder);

// Makes the socket's folder ours alone (0700, owned by us, not a link). Absent when it is; else why not.
std::optional<std::string> make_private_folder(const std::filesystem::path& folder);

// ---- a second start

enum class SendFailure {
    FolderNotPrivate,  // the socket's folder is missing its checks: another owner, a link, open to others
    NobodyListens,     // no listener came within the patience
    ListenerNotOurs,   // the listener is another user's
    NotTaken,          // the listener did not answer that it took the line
};

struct SendOutcome {
    std::optional<SendFailure> failure;  // absent: the running Purrl took the request
    std::string detail;                  // what was found, for the message
};

// Hands a request to the running Purrl, at the first of `sockets` where it listens. A listener that is
// not up yet (the running Purrl may have started a moment ago) is waited for until `patience` has
// passed. Once a listener has read the line, no other place is tried.
SendOutcome send_request(const std::vector<std::filesystem::path>& sockets, Request request,
                         std::chrono::milliseconds patience);

// ---- the running Purrl

struct Listening {
    int fd = -1;                   // non-blocking and close-on-exec, or -1
    std::filesystem::path socket;  // where it listens
    // When fd is -1: each place, and why not. Else why the places before `socket` were passed over
    // (empty when it listens at the first).
    std::string problem;
    // The socket file as bound, to know it again when it is time to remove it.
    unsigned long long device = 0, inode = 0;
};

// A listening socket at `socket`, replacing a stale one there; a socket on which a listener still
// answers is a running Purrl's and is left alone. Only the process that holds the single-instance
// lock may call this.
Listening listen_at(const std::filesystem::path& socket);

struct ListeningPlaces {
    std::vector<Listening> sockets;  // each place it listens at, in the order given
    std::string problem;             // each place it cannot listen at, and why; empty when none
};

// Listens at each of `sockets` that can hold a socket.
ListeningPlaces listen_for_requests(const std::vector<std::filesystem::path>& sockets);

// The first of `sockets` where a listener of our own user answers, in a folder that passes the
// checks a second start makes: another Purrl of this account runs there, whichever lock it holds.
std::optional<std::filesystem::path> running_listener(const std::vector<std::filesystem::path>& sockets);

// The next waiting client of our own user (non-blocking, close-on-exec), or -1 when none waits.
// Clients of other users are cut off on the way.
int accept_request_client(int listening);

// Tells a client its line was taken; never blocks. False when the answer did not go out whole: the
// client has hung up.
bool answer_taken(int client);

// Removes the socket file when it is still the one `listening` bound.
void remove_socket(const Listening& listening);

// The uid of a connected peer, or nothing when the system does not say.
std::optional<unsigned> peer_user(int connection);

}  // namespace purrl::platform
