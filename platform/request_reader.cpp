/*
 * Gathers one client's bytes over repeated calls until a newline, a hang-up, an error or a full
 * buffer ends it, then keeps the request if the line names one.
 */
#include "platform/request_reader.h"

#include <sys/socket.h>

#include <cerrno>

namespace purrl::platform {

RequestReader::Step RequestReader::read_from(int connection) {
    char chunk[LONGEST_LINE];
    // Asks only for the room left: with 60 bytes held it takes at most 4, so received_ never
    // exceeds LONGEST_LINE.
    const ssize_t got = ::recv(connection, chunk, LONGEST_LINE - received_.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::Waiting;
    if (got <= 0) return Step::Finished;
    received_.append(chunk, static_cast<std::size_t>(got));
    const auto end = received_.find('\n');
    if (end != std::string::npos) {
        // Only a line that is the whole message counts.
        if (end + 1 == received_.size()) request_ = parse_request_line(received_);
        return Step::Finished;
    }
    return received_.size() >= LONGEST_LINE ? Step::Finished : Step::Waiting;
}

}  // namespace purrl::platform
