// Reading a second start's one request line off a connection, as the macOS back end does.

#include "platform/request_reader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace purrl::platform {
namespace {

// Each test plays both ends of a local socket pair: it writes bytes into one end and lets a
// RequestReader read from the other. The reader's step says whether to keep the connection open
// for more, and its request is set only when the whole message was one known line.
struct Pair {
    int ours = -1;
    int theirs = -1;
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) ours = fds[0], theirs = fds[1];
    }
    // The far end may already be closed by hang_up, which leaves -1 there, so it is closed only if
    // still open. Closing the same number twice could hit a descriptor opened since.
    ~Pair() {
        ::close(ours);
        if (theirs >= 0) ::close(theirs);
    }
    // A failed assertion here leaves only this function, not the test that called it.
    void send(const std::string& text) const { ASSERT_EQ(::write(theirs, text.data(), text.size()), ssize_t(text.size())); }
    void hang_up() { ::close(theirs), theirs = -1; }
};

TEST(RequestReaderTest, OnlyALineThatIsTheWholeMessageIsARequest) {
    struct Case {
        const char* name;
        std::string sent;
        bool hang_up;
        RequestReader::Step step;
        std::optional<Request> request;
    };
    const std::string show_cat = request_line(Request::ShowCat);
    // Finished without a request means the message was refused, while Waiting means more bytes may
    // still complete it. Two good lines in one message are refused as a whole.
    const std::vector<Case> cases = {
        {"a request", show_cat, false, RequestReader::Step::Finished, Request::ShowCat},
        {"nothing yet", "", false, RequestReader::Step::Waiting, std::nullopt},
        {"half a line", show_cat.substr(0, 3), false, RequestReader::Step::Waiting, std::nullopt},
        {"half a line, then gone", show_cat.substr(0, 3), true, RequestReader::Step::Finished, std::nullopt},
        {"two lines", show_cat + show_cat, false, RequestReader::Step::Finished, std::nullopt},
        {"an unknown line", "purr\n", false, RequestReader::Step::Finished, std::nullopt},
        {"too long without a line end", std::string(RequestReader::LONGEST_LINE, 'x'), false,
         RequestReader::Step::Finished, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        ASSERT_GE(pair.ours, 0);
        if (!c.sent.empty()) pair.send(c.sent);
        if (c.hang_up) pair.hang_up();
        RequestReader reader;
        auto step = reader.read_from(pair.ours);
        // What was sent comes first; the hang-up is seen by the next read.
        if (c.hang_up && step == RequestReader::Step::Waiting) step = reader.read_from(pair.ours);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(reader.request(), c.request);
    }
}

TEST(RequestReaderTest, ALineSentInPiecesIsPutTogether) {
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    const std::string line = request_line(Request::Quit);
    RequestReader reader;
    pair.send(line.substr(0, 2));
    // The second write carries only the rest of the line, so the reader must keep the first two
    // bytes between calls.
    ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Waiting);
    pair.send(line.substr(2));
    ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Finished);
    EXPECT_EQ(reader.request(), Request::Quit);
}

}  // namespace
}  // namespace purrl::platform
