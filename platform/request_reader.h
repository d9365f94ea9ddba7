#pragma once

// One client of the request socket (request_channel.h), read without blocking: its one line, and
// nothing more. A back end calls read_from() whenever the connection is readable and drops the
// client when it says Finished, or when the client has taken too long.

#include <optional>
#include <string>

#include "platform/request_channel.h"

namespace purrl::platform {

class RequestReader {
public:
    // A request is a dozen bytes sent at once; anything saying more is not one of ours.
    static constexpr std::size_t LONGEST_LINE = 64;

    enum class Step { Waiting, Finished };

    // Takes what the connection holds now. Finished once a line has ended, the client has hung up,
    // failed or said too much; the request, if the line was exactly one, is then in request().
    Step read_from(int connection);
    const std::optional<Request>& request() const { return request_; }

private:
    std::string received_;
    std::optional<Request> request_;
};

}  // namespace purrl::platform
