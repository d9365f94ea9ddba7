#pragma once

// What the command line asks for. Purrl itself needs no arguments; these let a launcher, a dock's
// actions or a terminal reach the running program (Linux; see request_channel.h) and answer the
// two questions every program answers. The toolkit's own options are left to it, and so is the
// process serial number macOS may add (-psn_...); any other argument is a usage error.

#include <optional>
#include <string>

#include "platform/requests/request_channel.h"

namespace purrl {

struct Command {
    enum class Kind { Run, Help, Version, Usage } kind = Kind::Run;
    // What to ask of a Purrl that is already running; settings when nothing is named.
    platform::Request request = platform::Request::OpenSettings;
    // Set when a request was named: --quit with no Purrl running starts nothing.
    bool request_named = false;
    // For Usage: the first argument that is neither ours nor the toolkit's.
    std::string unknown_argument;
};

Command read_command_line(int argc, const char* const* argv);

// The texts printed for --help and --version, in the running edition, line end included.
std::string help_text(const std::string& program);
std::string version_text();
// The two lines printed to standard error for an argument we do not know.
std::string usage_error_text(const std::string& program, const std::string& argument);

}  // namespace purrl
