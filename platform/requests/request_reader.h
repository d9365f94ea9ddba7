#pragma once

// One client of the request socket (request_channel.h), read without blocking: its one line, then
// its confirmation, and nothing more. A back end calls read_from() whenever the connection is
// readable: on Answer it answers with answer_taken() and keeps watching; on Confirmed it carries
// request() out; on Finished, or when the client has taken too long, it drops the client.

#include <optional>
#include <string>

#include "platform/requests/request_channel.h"

namespace purrl::platform {

class RequestReader {
public:
    // A request is a dozen bytes sent at once; anything saying more is not one of ours.
    static constexpr std::size_t LONGEST_LINE = 64;

    enum class Step {
        Waiting,    // nothing whole yet
        Answer,     // request() was asked for: answer that it is taken, and wait for the confirmation
        Confirmed,  // the client heard the answer: carry request() out
        Finished,   // the client hung up, failed or said something else: drop it, doing nothing
    };

    // Takes what the connection holds now. Only a line that is the whole message counts, both times.
    Step read_from(int connection);
    const std::optional<Request>& request() const { return request_; }

private:
    // Finished, forgetting what was asked: a client that did not confirm asked for nothing.
    Step drop();

    std::string received_;
    std::optional<Request> request_;
};

}  // namespace purrl::platform
