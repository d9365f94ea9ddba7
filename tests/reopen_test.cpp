// Reaching a running Purrl from a second start: the command line, the request lines, the socket
// and the delegate's answers.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/fake/fake_views.h"
#include "platform/request_channel.h"
#include "startup/command_line.h"
#include "tests/support/delegate_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {
namespace {

using platform::Request;

struct CommandCase {
    std::vector<const char*> arguments;
    Command::Kind kind;
    Request request;
    bool named;
};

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
        {{"--SHOW-CAT"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--qiut"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--show-cat", "cat"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--settings", "-platform"}, Command::Kind::Usage, Request::OpenSettings, false},  // its value is missing
        {{"-platformx", "xcb"}, Command::Kind::Usage, Request::OpenSettings, false},
        {{"--qiut", "--help"}, Command::Kind::Help, Request::OpenSettings, false},  // help still answers
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"purrl"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Command command = read_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(command.kind, c.kind);
        if (command.kind == Command::Kind::Run) {
            EXPECT_EQ(command.request, c.request);
            EXPECT_EQ(command.request_named, c.named);
        }
    }
}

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
    for (const Request request : {Request::OpenSettings, Request::ShowCat, Request::Quit}) {
        EXPECT_EQ(platform::parse_request_line(platform::request_line(request)), request);
    }
    for (const char* garbage : {"", "quit", "quit\n\n", " quit\n", "QUIT\n", "show-cat \n", "settings\r\n", "rm -rf\n",
                                "quit\0\n"}) {
        EXPECT_FALSE(platform::parse_request_line(garbage)) << garbage;
    }
}

TEST(RequestChannel, TheSocketLivesInTheSessionsRuntimeFolderOrAPrivateOneInTmp) {
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(platform::request_socket_path(), "/run/user/1000/purrl/requests");
    }
    ScopedEnv relative("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(platform::request_socket_path(), "/tmp/purrl-" + std::to_string(getuid()) + "/requests");
}

// What the listener gets, read as the program would: accept, then the one line.
std::string receive_one(int listening) {
    pollfd ready{listening, POLLIN, 0};
    if (::poll(&ready, 1, 5000) != 1) return "(nothing came)";
    const int client = ::accept(listening, nullptr, nullptr);
    if (client < 0) return "(accept failed)";
    EXPECT_EQ(platform::peer_user(client), getuid());
    std::string line;
    char c;
    while (line.size() < 64 && ::recv(client, &c, 1, 0) == 1) line += c;
    ::close(client);
    return line;
}

TEST(RequestChannel, ASecondStartsRequestReachesTheListenerInAFolderOnlyWeEnter) {
    TempFolder folder;
    const auto socket = folder / "purrl" / "requests";
    EXPECT_FALSE(platform::send_request(socket, Request::Quit));  // nobody listens yet

    const int listening = platform::listen_for_requests(socket);
    ASSERT_GE(listening, 0);
    struct stat about {};
    ASSERT_EQ(::stat(socket.parent_path().c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(socket.c_str(), &about), 0);
    EXPECT_TRUE(S_ISSOCK(about.st_mode));
    EXPECT_EQ(about.st_mode & 077, 0u);

    EXPECT_TRUE(platform::send_request(socket, Request::ShowCat));
    EXPECT_EQ(receive_one(listening), "show-cat\n");
    ::close(listening);

    // The socket a Purrl left behind when it ended is replaced; something else in its place is not.
    const int again = platform::listen_for_requests(socket);
    EXPECT_GE(again, 0);
    ::close(again);
    std::filesystem::remove(socket);
    folder.write("purrl/requests", "a user's file");
    EXPECT_EQ(platform::listen_for_requests(socket), -1);
    EXPECT_EQ(read_file(socket), "a user's file");
}

TEST(RequestChannel, AFolderThatIsNotOursAloneIsMadeSoOrRefused) {
    TempFolder folder;
    const auto open_folder = folder / "open";
    std::filesystem::create_directory(open_folder);
    ::chmod(open_folder.c_str(), 0777);
    EXPECT_TRUE(platform::make_private_folder(open_folder));
    struct stat about {};
    ::stat(open_folder.c_str(), &about);
    EXPECT_EQ(about.st_mode & 0777, 0700u);

    std::filesystem::create_directory_symlink(open_folder, folder / "link");
    EXPECT_FALSE(platform::make_private_folder(folder / "link"));
    folder.write("file", "");
    EXPECT_FALSE(platform::make_private_folder(folder / "file"));
}

class ReopenTest : public DelegateFixture {};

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

}  // namespace
}  // namespace purrl::testing
