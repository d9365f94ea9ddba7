#pragma once

// Running a helper program such as launchctl: no shell in between, so nothing in an argument can
// change what runs.

#include <string>
#include <vector>

namespace purrl {

// Runs arguments[0], found through PATH, with the arguments as separate words; its input is empty and
// its output and error output are dropped. Waits for it to end and ignores its exit status. Throws
// Failure when it cannot be started at all.
void run_command(const std::vector<std::string>& arguments);

}  // namespace purrl
