// Reading a second start's request line and its confirmation off a connection, as the back ends do.

#include "platform/requests/request_reader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace purrl::platform {
namespace {

// The tests act out both ends of a connection: a RequestReader reads from one end of a socket
// pair, while the test writes to the other end or closes it as a second start would. The exchange
// runs in a fixed order: read_from() until it reports Answer, then answer_taken() to send the
// reply, then read_from() again until it reports Confirmed or Finished. The reader keeps partial
// text and the request between calls, so every case gets a new pair and a new reader. Both ends
// live in this one thread, so a read that blocked on a quiet connection would hang the test.
struct Pair {
    int ours = -1;
    int theirs = -1;
    // If the sockets can't be made, both ends stay -1; the tests assert on `ours` before they use
    // the pair.
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) ours = fds[0], theirs = fds[1];
    }
    ~Pair() {
        ::close(ours);
        if (theirs >= 0) ::close(theirs);
    }
    // ASSERT_EQ leaves just this function when it fails, not the test that called it, and it needs
    // a void return type. The bytes go out without a closing zero.
    void send(const std::string& text) const { ASSERT_EQ(::write(theirs, text.data(), text.size()), ssize_t(text.size())); }
    // Setting the end to -1 keeps the destructor from closing the same number a second time, when
    // it may already belong to another descriptor.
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
    // A request is accepted when exactly one known line has arrived. Less than a line waits as
    // long as the client is there and the text is under the bound; more than a line ends the
    // exchange, even if its first line is good.
    const std::vector<Case> cases = {
        {"a request", show_cat, false, RequestReader::Step::Answer, Request::ShowCat},
        {"nothing yet", "", false, RequestReader::Step::Waiting, std::nullopt},
        {"half a line", show_cat.substr(0, 3), false, RequestReader::Step::Waiting, std::nullopt},
        {"half a line, then gone", show_cat.substr(0, 3), true, RequestReader::Step::Finished, std::nullopt},
        {"two lines", show_cat + show_cat, false, RequestReader::Step::Finished, std::nullopt},
        {"a request and its confirmation before any answer", show_cat + std::string(CONFIRM_LINE), false,
         RequestReader::Step::Finished, std::nullopt},
        {"an unknown line", "purr\n", false, RequestReader::Step::Finished, std::nullopt},
        {"too long without a line end", std::string(RequestReader::LONGEST_LINE, 'x'), false,
         RequestReader::Step::Finished, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        ASSERT_GE(pair.ours, 0);
        // With nothing sent and the other end open, the read has to come back with Waiting instead
        // of blocking.
        if (!c.sent.empty()) pair.send(c.sent);
        if (c.hang_up) pair.hang_up();
        RequestReader reader;
        auto step = reader.read_from(pair.ours);
        // What was sent comes first; the hang-up is seen by the next read.
        if (c.hang_up && step == RequestReader::Step::Waiting) step = reader.read_from(pair.ours);
        EXPECT_EQ(step, c.step);
        // The request is there only in the Answer case; the half lines and the refused messages
        // leave it empty.
        EXPECT_EQ(reader.request(), c.request);
    }
}

// What a client does once its line was read, and whether the request is then carried out: only
// when it heard the answer and confirmed it. A client that gave up waiting (the running Purrl was
// stopped) has hung up before its line was read, and its line does nothing.
TEST(RequestReaderTest, ARequestIsCarriedOutOnlyForAClientThatConfirmedTheAnswer) {
    enum class Then { Confirms, ConfirmsInPieces, HangsUp, SaysOtherwise, SaysMore };
    struct Case {
        const char* name;
        bool gave_up_before_the_answer;
        Then then;
        bool carried_out;
    };
    // In the last case `then` is never acted on, because answer_taken() fails first.
    const std::vector<Case> cases = {
        {"confirms", false, Then::Confirms, true},
        {"confirms in pieces", false, Then::ConfirmsInPieces, true},
        {"hangs up after the answer", false, Then::HangsUp, false},
        {"answers something else", false, Then::SaysOtherwise, false},
        {"confirms and says more", false, Then::SaysMore, false},
        {"gave up before its line was read", true, Then::Confirms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        ASSERT_GE(pair.ours, 0);
        pair.send(request_line(Request::Quit));
        // Bytes written before the close can still be read, so the reader reports Answer even for
        // a client that has gone. It is answer_taken() that finds out.
        if (c.gave_up_before_the_answer) pair.hang_up();

        RequestReader reader;
        ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Answer);
        const bool answered = answer_taken(pair.ours);
        EXPECT_EQ(answered, !c.gave_up_before_the_answer);
        bool carried_out = false;
        if (answered) {
            // The buffer starts as zeros and is larger than the answer, so the bytes after it end
            // the string for the comparison below.
            char answer[16] = {};
            ASSERT_EQ(::read(pair.theirs, answer, sizeof answer), ssize_t(TAKEN_LINE.size()));
            EXPECT_EQ(std::string(answer), TAKEN_LINE);
            const std::string confirm(CONFIRM_LINE);
            switch (c.then) {
                case Then::Confirms: pair.send(confirm); break;
                case Then::ConfirmsInPieces:
                    pair.send(confirm.substr(0, 1));
                    // Reading between the two sends makes the reader see two pieces; without it
                    // both could arrive in one read and the case would test nothing new.
                    ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Waiting);
                    pair.send(confirm.substr(1));
                    break;
                case Then::HangsUp: pair.hang_up(); break;
                case Then::SaysOtherwise: pair.send("no\n"); break;
                case Then::SaysMore: pair.send(confirm + "quit\n"); break;
            }
            const auto step = reader.read_from(pair.ours);
            // After a hang-up there are no bytes left, so this read meets the end of the stream
            // and must not be taken for a client that is still thinking.
            EXPECT_NE(step, RequestReader::Step::Waiting);
            carried_out = step == RequestReader::Step::Confirmed;
            // What a dropped client asked for is gone with it.
            EXPECT_EQ(reader.request(), carried_out ? std::optional<Request>(Request::Quit) : std::nullopt);
        }
        EXPECT_EQ(carried_out, c.carried_out);
    }
}

TEST(RequestReaderTest, ALineSentInPiecesIsPutTogether) {
    Pair pair;
    ASSERT_GE(pair.ours, 0);
    const std::string line = request_line(Request::Quit);
    RequestReader reader;
    // The same reader must serve both reads, since it holds the first two characters until the
    // rest of the line comes.
    pair.send(line.substr(0, 2));
    ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Waiting);
    pair.send(line.substr(2));
    ASSERT_EQ(reader.read_from(pair.ours), RequestReader::Step::Answer);
    EXPECT_EQ(reader.request(), Request::Quit);
}

}  // namespace
}  // namespace purrl::platform
