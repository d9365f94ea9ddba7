#pragma once

// What the command line asks for. Purrl itself needs no arguments; these let a launcher, a dock's
// actions or a terminal reach the running program (Linux; see request_channel.h) and answer the
// two questions every program answers. Arguments we do not know are left to the toolkit.

#include <optional>
#include <string>

#include "platform/request_channel.h"

namespace purrl {

struct Command {
    enum class Kind { Run, Help, Version } kind = Kind::Run;
    // What to ask of a Purrl that is already running; settings when nothing is named.
    platform::Request request = platform::Request::OpenSettings;
    // Set when a request was named: --quit with no Purrl running starts nothing.
    bool request_named = false;
};

Command read_command_line(int argc, const char* const* argv);

// The texts printed for --help and --version, in the running edition, line end included.
std::string help_text(const std::string& program);
std::string version_text();

}  // namespace purrl
