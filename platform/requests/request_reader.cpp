/*
 * Gathers one client's bytes across calls until a line ends, first for the request and then for
 * its confirmation, with request_ telling which of the two is due.
 */
#include "platform/requests/request_reader.h"

#include <sys/socket.h>

#include <cerrno>

namespace purrl::platform {

RequestReader::Step RequestReader::read_from(int connection) {
    char chunk[LONGEST_LINE];
    const ssize_t got = ::recv(connection, chunk, LONGEST_LINE - received_.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::Waiting;
    if (got <= 0) return drop();
    received_.append(chunk, static_cast<std::size_t>(got));
    const auto end = received_.find('\n');
    if (end == std::string::npos) return received_.size() >= LONGEST_LINE ? drop() : Step::Waiting;
    // Bytes after the line end spoil the message: "go\n" passes, "go\nx" does not.
    const bool whole = end + 1 == received_.size();
    if (!request_) {
        // The request itself.
        if (whole) request_ = parse_request_line(received_);
        // Emptied so that the confirmation is matched from its own first byte.
        received_.clear();
        return request_ ? Step::Answer : drop();
    }
    // The confirmation that the answer arrived.
    if (whole && received_ == CONFIRM_LINE) return Step::Confirmed;
    return drop();
}

RequestReader::Step RequestReader::drop() {
    request_.reset();
    return Step::Finished;
}

}  // namespace purrl::platform
