/*
 * Starts a program with posix_spawnp, its standard streams on /dev/null, and blocks until it ends.
 * SpawnSetup holds the spawn objects for the length of the call, so a throw from a step in between
 * still releases them. Failing to prepare or start the command throws; how the child ends is not
 * reported.
 */
#include "controls/run_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "startup/failure.h"

extern char** environ;

namespace purrl {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// The spawn settings, released however the spawn ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup() {
        if (const int error = posix_spawn_file_actions_init(&actions))
            throw Failure("cannot prepare a command: " + reason(error));
        if (const int error = posix_spawnattr_init(&attributes)) {
            // No destructor runs for an object whose constructor throws, so the half already
            // initialised is released here.
            posix_spawn_file_actions_destroy(&actions);
            throw Failure("cannot prepare a command: " + reason(error));
        }
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The posix_spawn setup calls return the error number instead of setting errno, so their result is
// passed straight in.
void check(int error, const char* what) {
    if (error != 0) throw Failure(std::string("cannot prepare a command (") + what + "): " + reason(error));
}

}  // namespace

void run_command(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty()) throw Failure("no command to run");

    SpawnSetup setup;
    check(posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0), "input");
    check(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0), "output");
    // File actions run in the order they were added: standard output is already /dev/null when it
    // is copied. Put first, this would copy our own output instead.
    check(posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO), "error output");

    // The child starts with no blocked signals and every signal at its default, whatever ours are.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    check(posix_spawnattr_setsigmask(&setup.attributes, &none), "signal mask");
    check(posix_spawnattr_setsigdefault(&setup.attributes, &all), "signal defaults");
    // Without these flags the mask and the default set above would be ignored.
    check(posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF), "flags");

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow the strings in arguments, which must stay unchanged until the spawn.
    // Three arguments give four entries, the last being the null that ends the list.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (const int error = posix_spawnp(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ))
        throw Failure("cannot run " + arguments.front() + ": " + reason(error));

    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(child, &status, 0) < 0) {
        // ECHILD: the child was reaped elsewhere (SIGCHLD ignored), so it has ended.
        if (errno != EINTR) break;
    }
}

}  // namespace purrl
