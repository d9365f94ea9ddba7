// Reaching a running Purrl from a second start: the command line, the request lines, the socket
// and the delegate's answers.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fake/fake_views.h"
#include "platform/requests/request_channel.h"
#include "platform/requests/request_reader.h"
#include "platform/process/termination_signals.h"
#include "startup/command_line.h"
#include "tests/support/delegate_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {
namespace {

using platform::Request;

// One command line without the program's name, and what reading it must give. The request and
// named fields are compared just for kind Run, so in the Help, Version and Usage rows their values
// are fillers the test does not check.
struct CommandCase {
    std::vector<const char*> arguments;
    Command::Kind kind;
    Request request;
    bool named;
};

// Runs every row through read_command_line. Some rows hold an order or a near miss: "--quit
// --show-cat" gives Quit because the first named wins, while "-psn" and "-platformx" differ from
// an accepted option by a few characters and must end as Usage.
TEST(CommandLine, EachOptionAsksForItsAction) {
    const std::vector<CommandCase> cases = {
        {{}, Command::Kind::Run, Request::OpenSettings, false},
        {{"--show-cat"}, Command::Kind::Run, Request::ShowCat, true},
        {{"--settings"}, Command::Kind::Run, Request::OpenSettings, true},
        {{"--quit"}, Command::Kind::Run, Request::Quit, true},
        {{"--quit", "--show-cat"}, Command::Kind::Run, Request::Quit, true},   // the first one named
        {{"-platform", "xcb", "--show-cat"}, Command::Kind::Run, Request::ShowCat, true},  // the toolkit's own
        {{"--show-cat", "--help"}, Command::Kind::Help, Request::ShowCat, true},
        {{"-h"}, Command::Kind::Help, Request::OpenSettings, false},
        {{"--version", "--quit"}, Command::Kind::Version, Request::OpenSettings, false},
        {{"--platform=xcb", "-reverse", "--quit"}, Command::Kind::Run, Request::Quit, true},
        {{"-session", "1a2b", "--show-cat"}, Command::Kind::Run, Request::ShowCat, true},  // a session's restart
        {{"-psn_0_8046508"}, Command::Kind::Run, Request::OpenSettings, false},  // macOS, first start of a download
        {{"-psn_0_8046508", "--show-cat"}, Command::Kind::Run, Request::ShowCat, true},
        {{"-psn"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--psn_0_8046508"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--SHOW-CAT"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--qiut"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--show-cat", "cat"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--settings", "-platform"}, Command::Kind::Usage, Request::OpenSettings, false},  // its value is missing
        {{"-platformx", "xcb"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--qiut", "--help"}, Command::Kind::Help, Request::OpenSettings, false},  // help still answers
    };
    for (const auto& c : cases) {
        // The program's name goes in front, as main receives it, so a row with no arguments still
        // has an argument count of 1.
        std::vector<const char*> argv = {"purrl"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Command command = read_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(command.kind, c.kind);
        // A command that asks for help, the version or the usage text starts nothing, so its
        // request is left unchecked.
        if (command.kind == Command::Kind::Run) {
            EXPECT_EQ(command.request, c.request);
            EXPECT_EQ(command.request_named, c.named);
        }
    }
}

// Two arguments here are unknown. The accepted "--show-cat" ahead of them does not hide the error,
// and "--qiut" is reported rather than "--sttings" because it stands first. The text must also
// repeat the program name it was given, so that the help command it suggests can be typed as
// shown.
TEST(CommandLine, TheUsageErrorNamesTheFirstArgumentNotKnown) {
    const std::vector<const char*> argv = {"purrl_en", "--show-cat", "--qiut", "--sttings"};
    const Command command = read_command_line(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(command.kind, Command::Kind::Usage);
    EXPECT_EQ(command.unknown_argument, "--qiut");
    const std::string text = usage_error_text("purrl_en", command.unknown_argument);
    EXPECT_NE(text.find("--qiut"), std::string::npos) << text;
    EXPECT_NE(text.find("purrl_en --help"), std::string::npos) << text;
}

TEST(RequestChannel, OnlyTheKnownLinesAreRequests) {
    // A round trip: what one end writes for a request must be read back by the other as the same
    // request. A request whose two directions disagreed would fail here.
    for (const Request request : {Request::OpenSettings, Request::ShowCat, Request::Quit}) {
        EXPECT_EQ(platform::parse_request_line(platform::request_line(request)), request);
    }
    // The match is exact, with no trimming or case folding: next to the accepted "quit" plus
    // newline, these lack the newline, double it, add a space before or after, use capitals or end
    // in a carriage return.
    for (const char* garbage : {"", "quit", "quit\n\n", " quit\n", "QUIT\n", "show-cat \n", "settings\r\n", "rm -rf\n",
                                "quit\0\n"}) {
        EXPECT_FALSE(platform::parse_request_line(garbage)) << garbage;
    }
}

TEST(RequestChannel, TheSocketLivesBesideTheLockAndInTheSessionsRuntimeFolder) {
    using Places = std::vector<std::filesystem::path>;
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        // The order matters as well as the contents: the folder beside the lock comes first, then
        // the session's runtime folder. The first gets "run/requests" below it, the second
        // "purrl/requests".
        EXPECT_EQ(platform::request_socket_paths("/home/a/.local/share/Purrl"),
                  (Places{"/home/a/.local/share/Purrl/run/requests", "/run/user/1000/purrl/requests"}));
    }
    // Never a shared folder such as /tmp, where another account could make the folder first.
    ScopedEnv relative("XDG_RUNTIME_DIR", "run");
    // A relative value is dropped, not resolved against the working directory, which leaves the
    // place beside the lock as the sole entry.
    EXPECT_EQ(platform::request_socket_paths("/home/a/.local/share/Purrl"),
              Places{"/home/a/.local/share/Purrl/run/requests"});
}

// A running Purrl's end of the channel on a thread of its own: it takes each waiting client as the
// program does (request_reader.h), answering and carrying out a request once confirmed, unless told
// to hang up.
class Listener {
public:
    // Answers goes through the whole exchange with a client; HangsUp accepts it and closes the
    // connection without reading a byte.
    enum class Manner { Answers, HangsUp };

    // The thread starts in the constructor and sleeps for the delay before it makes its sockets.
    // The constructor therefore returns while nothing may be listening yet, and a test relies on
    // send_request waiting for the listener to come up.
    Listener(std::vector<std::filesystem::path> sockets, Manner manner, std::chrono::milliseconds delay = {})
        : thread_([this, sockets = std::move(sockets), manner, delay] { serve(sockets, manner, delay); }) {}
    Listener(std::filesystem::path socket, Manner manner, std::chrono::milliseconds delay = {})
        : Listener(std::vector<std::filesystem::path>{std::move(socket)}, manner, delay) {}
    // Joining here keeps the thread from outliving the members it uses, and a std::thread
    // destroyed while still joinable would end the whole test program.
    ~Listener() { stop(); }
    // Ends the listener once the client it is taking is done, taking its socket away.
    void stop() {
        // The flag is seen once the current poll or client is done. The joinable check makes a
        // second call harmless, which is needed because carried_out() stops the listener and the
        // destructor then does so again.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The requests carried out, once stopped: a client counts a request as handed over once it has
    // confirmed, which may be a moment before the listener has carried it out.
    std::vector<Request> carried_out() {
        // Stopping comes first and outside the lock: the thread needs the same mutex to record a
        // confirmed request, so joining it with the mutex held could wait forever. After this call
        // the listener takes no more clients, so a test sends all its requests beforehand.
        stop();
        std::lock_guard hold(mutex_);
        return carried_out_;
    }
    // Returns a copy of what the thread made of its places, empty until it has tried them. After a
    // request was handed over it is filled in, since serve() publishes it before it accepts a
    // client.
    platform::ListeningPlaces listening() {
        std::lock_guard hold(mutex_);
        return listening_;
    }

private:
    // The thread's whole life: wait out the delay, open the sockets, publish the result, take
    // clients one at a time until told to stop, then remove the sockets. One client is finished
    // before the next is accepted, so requests are recorded in the order they were taken.
    void serve(const std::vector<std::filesystem::path>& sockets, Manner manner, std::chrono::milliseconds delay) {
        std::this_thread::sleep_for(delay);
        const auto places = platform::listen_for_requests(sockets);
        {
            // The lock covers just the assignment, so a test calling listening() is not held up
            // while clients are served.
            std::lock_guard hold(mutex_);
            listening_ = places;
        }
        // A fatal assertion leaves this function, which ends the thread; stop() can still join it,
        // and the client's send then fails in the test itself.
        ASSERT_FALSE(places.sockets.empty()) << places.problem;
        std::vector<pollfd> ready;
        for (const auto& listening : places.sockets) ready.push_back({listening.fd, POLLIN, 0});
        while (!stop_) {
            // The 20 ms limit is what lets the loop look at stop_ again when no client comes. A
            // result of 0 is a timeout and -1 an error such as an interrupted call; both go back
            // to that check.
            if (::poll(ready.data(), ready.size(), 20) < 1) continue;
            for (const pollfd& place : ready) {
                // One poll watches all the sockets, and its result tells how many are ready but
                // not which, so each entry's own flags decide. Accepting on one with no client
                // waiting could block.
                if (!(place.revents & POLLIN)) continue;
                const int client = platform::accept_request_client(place.fd);
                if (client < 0) continue;
                if (manner == Manner::Answers) take(client);
                ::close(client);
            }
        }
        // The path is taken away while the descriptor is still open, so a later start does not
        // find a socket file nobody answers on.
        for (const auto& listening : places.sockets) {
            platform::remove_socket(listening);
            ::close(listening.fd);
        }
    }

    // Carries one client through the exchange by feeding what arrives to a RequestReader and
    // acting on the step it returns. A request is recorded at the Confirmed step and nowhere else,
    // so a client that leaves after the answer but before confirming adds nothing. The caller
    // closes the descriptor on every way out.
    void take(int client) {
        platform::RequestReader reader;
        // The 2000 ms apply to each wait, not to the whole exchange. A client silent for that
        // long, or a failed poll, ends the loop, so a stuck client cannot keep stop() from
        // returning.
        for (pollfd readable{client, POLLIN, 0}; ::poll(&readable, 1, 2000) == 1;) {
            switch (reader.read_from(client)) {
                // The line has not arrived in full; continue belongs to the for loop, so it polls
                // for the rest.
                case platform::RequestReader::Step::Waiting: continue;
                case platform::RequestReader::Step::Answer:
                    // A false here ends the exchange with nothing recorded; otherwise the loop
                    // goes on to wait for the client's confirmation.
                    if (!platform::answer_taken(client)) return;
                    continue;
                case platform::RequestReader::Step::Confirmed: {
                    std::lock_guard hold(mutex_);
                    carried_out_.push_back(*reader.request());
                    return;
                }
                case platform::RequestReader::Step::Finished: return;
            }
        }
    }

    // Atomic because the test's thread sets it while the listener's thread reads it without the
    // mutex.
    std::atomic<bool> stop_{false};
    // Guards carried_out_ and listening_, which the listener's thread writes and the test reads.
    std::mutex mutex_;
    std::vector<Request> carried_out_;
    platform::ListeningPlaces listening_;
    // Must stay the last member: members are initialized in the order they are declared, and the
    // thread uses the flag, the mutex and both results as soon as it starts.
    std::thread thread_;
};

using std::chrono::milliseconds;

// Goes through the plain case from both ends. The folder "purrl" does not exist beforehand, so its
// mode is the one the listener gave it, and the modes are read while the listener still runs,
// because carried_out() stops it and the socket goes with it.
TEST(RequestChannel, ASecondStartsRequestIsTakenAndAnsweredInAFolderOnlyWeEnter) {
    TempFolder folder;
    const auto socket = folder / "purrl" / "requests";
    {
        Listener listener(socket, Listener::Manner::Answers);
        const auto sent = platform::send_request({socket}, Request::ShowCat, milliseconds(5000));
        EXPECT_FALSE(sent.failure) << sent.detail;

        struct stat about {};
        ASSERT_EQ(::stat(socket.parent_path().c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 0777, 0700u);
        // lstat looks at the path itself, so a link leading to a socket would not pass for one.
        ASSERT_EQ(::lstat(socket.c_str(), &about), 0);
        EXPECT_TRUE(S_ISSOCK(about.st_mode));
        EXPECT_EQ(about.st_mode & 077, 0u);
        EXPECT_EQ(listener.carried_out(), std::vector<Request>{Request::ShowCat});
    }
    EXPECT_FALSE(std::filesystem::exists(socket)) << "an ended listener takes its socket away";
}

TEST(RequestChannel, ASecondStartWaitsForAListenerThatIsStillComingUp) {
    TempFolder folder;
    const auto socket = folder / "purrl" / "requests";
    // The sender starts about 300 ms before there is a socket or even its folder, well within its
    // limit of 5000 ms. It has to keep trying, not give up at the first missing path.
    Listener late(socket, Listener::Manner::Answers, milliseconds(300));
    const auto sent = platform::send_request({socket}, Request::Quit, milliseconds(5000));
    EXPECT_FALSE(sent.failure) << sent.detail;
    EXPECT_EQ(late.carried_out(), std::vector<Request>{Request::Quit});
}

TEST(RequestChannel, ARequestNobodyTakesIsAFailureOfItsOwnKind) {
    TempFolder folder;
    const auto socket = folder / "purrl" / "requests";
    // Nothing was made in the folder, so the sender runs out its short 100 ms limit and reports
    // that nobody listens. Below, a listener that accepts and hangs up must give NotTaken instead,
    // since there a Purrl was reached.
    const auto nobody = platform::send_request({socket}, Request::ShowCat, milliseconds(100));
    EXPECT_EQ(nobody.failure, platform::SendFailure::NobodyListens);

    // A listener that hangs up without answering, as a full one does.
    Listener rude(socket, Listener::Manner::HangsUp);
    const auto hung_up = platform::send_request({socket}, Request::ShowCat, milliseconds(5000));
    EXPECT_EQ(hung_up.failure, platform::SendFailure::NotTaken) << hung_up.detail;
}

// A runtime folder that cannot hold the socket sends both ends to the folder beside the lock.
TEST(RequestChannel, BothEndsMeetInTheUsersOwnFolderWhenTheRuntimeFolderCannotHoldTheSocket) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> prepare;
    };
    std::vector<Case> cases = {
        {"the runtime folder is a file", [](const TempFolder& f) { f.write("runtime", ""); }},
    };
    // Root writes through a folder's mode; the system test mounts a read-only one instead.
    if (::geteuid() != 0) {
        // Mode 0500 lets the owner list and enter the folder but not create anything in it, so
        // "purrl" cannot be made there.
        cases.push_back({"the runtime folder is read-only", [](const TempFolder& f) {
                             std::filesystem::create_directory(f / "runtime");
                             ::chmod((f / "runtime").c_str(), 0500);
                         }});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.prepare(folder);
        // Both ends get this same list with the unusable place first, so each has to pass over it
        // by itself and settle on the second.
        const std::vector<std::filesystem::path> places = {folder / "runtime" / "purrl" / "requests",
                                                           folder / "own" / "run" / "requests"};
        std::filesystem::create_directory(folder / "own");
        {
            Listener listener(places, Listener::Manner::Answers);
            const auto sent = platform::send_request(places, Request::ShowCat, milliseconds(5000));
            EXPECT_FALSE(sent.failure) << sent.detail;
            const auto listening = listener.listening();
            EXPECT_EQ(listener.carried_out(), std::vector<Request>{Request::ShowCat});
            // One socket out of two places: the failed place is left out of the list but still
            // named in the problem text, so that it can be reported although listening succeeded.
            ASSERT_EQ(listening.sockets.size(), 1u);
            EXPECT_EQ(listening.sockets.front().socket, places[1]);
            EXPECT_NE(listening.problem.find((folder / "runtime" / "purrl").string()), std::string::npos)
                << listening.problem;
        }
        EXPECT_FALSE(std::filesystem::exists(places[1])) << "an ended listener takes its socket away";
        ::chmod((folder / "runtime").c_str(), 0700);
    }
}

TEST(RequestChannel, ASecondStartPassesOverASocketNobodyListensOn) {
    TempFolder folder;
    const std::vector<std::filesystem::path> places = {folder / "runtime" / "purrl" / "requests",
                                                       folder / "own" / "run" / "requests"};
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::create_directory(folder / "own");
    // One that ended without taking it away, where the runtime folder was before it went read-only.
    const auto stale = platform::listen_at(places[0]);
    ASSERT_GE(stale.fd, 0) << stale.problem;
    ::close(stale.fd);
    Listener listener(places[1], Listener::Manner::Answers);
    const auto sent = platform::send_request(places, Request::Quit, milliseconds(5000));
    EXPECT_FALSE(sent.failure) << sent.detail;
    EXPECT_EQ(listener.carried_out(), std::vector<Request>{Request::Quit});
}

// The running Purrl was started with one runtime folder, a second start may have none (cron, ssh)
// or another (su): it finds the running one all the same, through the folder beside the lock, and
// through the runtime folder when that is the only place that could hold the socket.
TEST(RequestChannel, ASecondStartFindsTheRunningPurrlWhateverRuntimeFolderEachWasGiven) {
    struct Case {
        const char* what;
        std::optional<std::string> running_runtime, second_runtime;  // names of folders; absent: unset
        // When set, a plain file takes the name of the folder "own/run", so no socket can be made
        // beside the lock and the runtime folder is the one place left.
        bool own_folder_holds_no_socket;
    };
    const std::vector<Case> cases = {
        {"the same runtime folder", "a", "a", false},
        {"the second start has none", "a", std::nullopt, false},
        {"the second start has another", "a", "b", false},
        {"the running one had none", std::nullopt, "a", false},
        {"only the runtime folder could hold the socket", "a", "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto own = folder / "own";
        std::filesystem::create_directories(own);
        for (const char* name : {"a", "b"}) {
            std::filesystem::create_directory(folder / name);
            ::chmod((folder / name).c_str(), 0700);
        }
        if (c.own_folder_holds_no_socket) folder.write("own/run", "a file where the folder would be");
        // Works out the places as a process with that runtime folder would, with the variable set
        // just while the paths are built. With "a" for the running one and "b" for the second
        // start, the lists share own/run/requests alone, and that is where they must meet.
        const auto places_with = [&](const std::optional<std::string>& runtime) {
            ScopedEnv env("XDG_RUNTIME_DIR", runtime ? (folder / *runtime).string() : std::string());
            return platform::request_socket_paths(own);
        };
        Listener running(places_with(c.running_runtime), Listener::Manner::Answers);
        const auto sent = platform::send_request(places_with(c.second_runtime), Request::ShowCat, milliseconds(3000));
        EXPECT_FALSE(sent.failure) << sent.detail;
        EXPECT_EQ(running.carried_out(), std::vector<Request>{Request::ShowCat});
    }
}

// A socket on which a Purrl answers is never taken away by a start that holds another lock: it is
// found, left in place and still reaches the running one. One nobody answers on is replaced.
TEST(RequestChannel, ALiveSocketIsLeftToItsPurrlAndAStaleOneIsReplaced) {
    TempFolder folder;
    const auto socket = folder / "purrl" / "requests";
    const std::vector<std::filesystem::path> places = {folder / "own" / "run" / "requests", socket};
    {
        Listener running(socket, Listener::Manner::Answers);
        // This first request also serves to wait until the listener's thread is up, so that the
        // checks below do not race against its start.
        ASSERT_FALSE(platform::send_request({socket}, Request::ShowCat, milliseconds(3000)).failure);
        EXPECT_EQ(platform::running_listener(places), socket);

        // A second listener on the live socket must get no descriptor. The Quit sent afterwards
        // shows that the attempt left the socket file in place and connected to the same Purrl.
        const auto second = platform::listen_at(socket);
        EXPECT_EQ(second.fd, -1);
        EXPECT_NE(second.problem.find(socket.string() + ": a running Purrl listens there"), std::string::npos)
            << second.problem;
        const auto sent = platform::send_request({socket}, Request::Quit, milliseconds(3000));
        EXPECT_FALSE(sent.failure) << sent.detail;
        // Exactly the two requests sent, in order: neither looking for the running listener nor
        // the refused attempt to listen counted as a request. Reading them stops the listener, so
        // the next check finds nobody.
        EXPECT_EQ(running.carried_out(), (std::vector<Request>{Request::ShowCat, Request::Quit}));
    }
    EXPECT_FALSE(platform::running_listener(places));
    // One that ended without taking its socket away.
    const auto ended = platform::listen_at(socket);
    ASSERT_GE(ended.fd, 0) << ended.problem;
    ::close(ended.fd);
    // The socket file is there but nobody answers on it, so a file alone does not count as a
    // running Purrl. The next listen_at may then take the path over.
    EXPECT_FALSE(platform::running_listener(places));
    const auto next = platform::listen_at(socket);
    EXPECT_GE(next.fd, 0) << next.problem;
    ::close(next.fd);
}

// A folder that another account could have made, or could read, is never talked through.
TEST(RequestChannel, ASecondStartTalksOnlyThroughAFolderOfItsOwn) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> prepare;
    };
    std::vector<Case> cases = {
        {"open to others", [](const TempFolder& f) {
             std::filesystem::create_directory(f / "purrl");
             ::chmod((f / "purrl").c_str(), 0777);
         }},
        {"a link to a private folder", [](const TempFolder& f) {
             // The link's target is private with mode 0700, so the refusal comes from the link
             // itself and not from the folder behind it.
             std::filesystem::create_directory(f / "elsewhere");
             ::chmod((f / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(f / "elsewhere", f / "purrl");
         }},
        {"a file", [](const TempFolder& f) { f.write("purrl", ""); }},
    };
    // Giving a folder to another account takes root's rights, so this case is added just when the
    // tests run as root.
    if (::geteuid() == 0) {
        cases.push_back({"another account's", [](const TempFolder& f) {
                             std::filesystem::create_directory(f / "purrl");
                             ::chmod((f / "purrl").c_str(), 0700);
                             ASSERT_EQ(::chown((f / "purrl").c_str(), 65534, 65534), 0);
                         }});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.prepare(folder);
        const auto sent = platform::send_request({folder / "purrl" / "requests"}, Request::Quit, milliseconds(2000));
        // The failure must be about the folder and not NobodyListens, although nobody listens here
        // either: the folder is judged before anything is said about a listener, and the detail
        // names it so the user knows what to mend.
        EXPECT_EQ(sent.failure, platform::SendFailure::FolderNotPrivate) << sent.detail;
        EXPECT_NE(sent.detail.find((folder / "purrl").string()), std::string::npos) << sent.detail;
    }
}

TEST(RequestChannel, AListenerSaysWhyItCannotListenNamingThePlace) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "private");
    std::filesystem::create_directory_symlink(folder / "private", folder / "link");
    const auto through_link = platform::listen_at(folder / "link" / "requests");
    EXPECT_EQ(through_link.fd, -1);
    EXPECT_NE(through_link.problem.find((folder / "link").string() + ": it is a link"), std::string::npos)
        << through_link.problem;

    // The socket a Purrl left behind when it ended is replaced; something else in its place is not.
    const auto socket = folder / "purrl" / "requests";
    // Listening and then closing leaves a real socket file behind, which the second listen_at has
    // to replace. The path then gets a regular file, and the same call must refuse and leave its
    // contents alone.
    const auto first = platform::listen_at(socket);
    ASSERT_GE(first.fd, 0) << first.problem;
    ::close(first.fd);
    const auto again = platform::listen_at(socket);
    EXPECT_GE(again.fd, 0) << again.problem;
    ::close(again.fd);
    std::filesystem::remove(socket);
    folder.write("purrl/requests", "a user's file");
    const auto taken_place = platform::listen_at(socket);
    EXPECT_EQ(taken_place.fd, -1);
    EXPECT_NE(taken_place.problem.find(socket.string()), std::string::npos) << taken_place.problem;
    EXPECT_EQ(read_file(socket), "a user's file");
    // Nor is it removed at the end as if it were ours.
    platform::remove_socket(first);
    // The record still carries the path of the earlier socket, but a regular file lies there now.
    // Removal has to look at what is there and not go by the path alone.
    EXPECT_EQ(read_file(socket), "a user's file");
}

TEST(RequestChannel, AFolderOfOursThatIsNotOursAloneIsMadeSoOrRefused) {
    TempFolder folder;
    const auto open_folder = folder / "open";
    std::filesystem::create_directory(open_folder);
    ::chmod(open_folder.c_str(), 0777);
    // The result is a problem, so false means success: a folder of one's own that is open to
    // others is narrowed from 0777 to 0700 instead of being refused.
    EXPECT_FALSE(platform::make_private_folder(open_folder));
    struct stat about {};
    ::stat(open_folder.c_str(), &about);
    EXPECT_EQ(about.st_mode & 0777, 0700u);

    std::filesystem::create_directory_symlink(open_folder, folder / "link");
    // Refused although the link leads to the folder just made private. A link or a file cannot be
    // put right by changing a mode.
    EXPECT_TRUE(platform::make_private_folder(folder / "link"));
    folder.write("file", "");
    EXPECT_TRUE(platform::make_private_folder(folder / "file"));
}

TEST(TerminationSignals, EachSignalToEndArrivesByNameThroughThePipe) {
    const int pipe = platform::termination_signal_pipe();
    // Must hold before a signal is raised: without a handler in place, SIGTERM would by default
    // end the test program.
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(platform::termination_signal_pipe(), pipe) << "one pipe for the process";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // raise returns after the handler has run, so the signal already waits in the pipe when it
        // is read. Reading after each one keeps the three apart.
        ASSERT_EQ(::raise(signal), 0);
        const auto arrived = platform::read_termination_signal(pipe);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(*arrived, signal);
    }
    EXPECT_FALSE(platform::read_termination_signal(pipe)) << "nothing more waits, and reading does not block";
    EXPECT_EQ(platform::signal_name(SIGTERM), "SIGTERM");
    EXPECT_EQ(platform::signal_name(SIGHUP), "SIGHUP");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReopenTest : public DelegateFixture {};

// Sends the three requests to the delegate through the fake desktop. The settings window is closed
// first, so that its being visible and key afterwards is the work of the request and not left over
// from the launch. Quit comes last, with a check just before it that the other two did not end the
// program.
TEST_F(ReopenTest, TheRunningProgramAnswersEachRequestAsItsMenuWould) {
    purrl.applicationDidFinishLaunching();
    ASSERT_TRUE(desktop.request_handler);
    auto window = std::dynamic_pointer_cast<platform::fake::FakeWindow>(purrl.settings);
    window->close();
    ASSERT_FALSE(window->is_visible());

    desktop.receive_request(Request::OpenSettings);
    EXPECT_TRUE(window->is_visible());
    EXPECT_TRUE(window->is_key());

    desktop.receive_request(Request::ShowCat);
    EXPECT_EQ(count_lines("INFO 수동 고양이 보기 요청"), 1);

    EXPECT_FALSE(desktop.terminated);
    desktop.receive_request(Request::Quit);
    EXPECT_TRUE(desktop.terminated);
}

TEST_F(ReopenTest, ASignalToEndIsLoggedAndEndsAsQuitDoes) {
    // Chosen before the launch, as the log line expected below is the English one.
    use_edition(true);
    purrl.applicationDidFinishLaunching();
    desktop.receive_termination_signal("SIGTERM");
    EXPECT_EQ(count_lines("INFO Received SIGTERM: quitting"), 1);
    EXPECT_TRUE(desktop.terminated);
}

TEST_F(ReopenTest, ARequestSocketThatCannotBeMadeIsOneErrorNamingIt) {
    ScopedEnv no_runtime("XDG_RUNTIME_DIR", "");
    Constants c = constants();
    c.LOCK_DIRECTORY = folder / "data";
    set_constants(c);
    // Set before the launch, because the delegate asks for its listening place while launching. No
    // place together with a problem stands for a socket that could not be made anywhere, which is
    // logged as an error.
    desktop.listen_place = platform::Platform::RequestPlace{{}, "/somewhere/run: it belongs to another account (uid 1001)"};
    purrl.applicationDidFinishLaunching();
    EXPECT_EQ(desktop.request_sockets, std::vector<std::filesystem::path>{folder / "data" / "run" / "requests"});
    EXPECT_EQ(count_lines("ERROR 다시 실행한 purrl의 요청을 받을 수 없음: "
                          "/somewhere/run: it belongs to another account (uid 1001)"),
              1);
}

TEST_F(ReopenTest, ARuntimeFolderPassedOverIsOneWarningNamingBothPlaces) {
    use_edition(true);
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    Constants c = constants();
    c.LOCK_DIRECTORY = folder / "data";
    set_constants(c);
    const auto own = folder / "data" / "run" / "requests";
    // Here a place comes with a problem: requests can be received, but another folder was passed
    // over. That is worth a warning and must not raise an error, which the last check makes sure
    // of.
    desktop.listen_place = platform::Platform::RequestPlace{own, "/run/user/1000/purrl: Read-only file system"};
    purrl.applicationDidFinishLaunching();
    // The delegate hands over both places with the one beside the lock first, the order
    // request_socket_paths gives.
    EXPECT_EQ(desktop.request_sockets,
              (std::vector<std::filesystem::path>{own, "/run/user/1000/purrl/requests"}));
    EXPECT_EQ(count_lines("WARNING Taking the requests of a second start at " + own.string() +
                          ": /run/user/1000/purrl: Read-only file system"),
              1);
    EXPECT_EQ(count_lines("ERROR"), 0);
}

}  // namespace
}  // namespace purrl::testing
