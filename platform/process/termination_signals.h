#pragma once

// The system's requests to end (SIGTERM from a session's logout or `kill`, SIGINT from a terminal's
// Ctrl+C, SIGHUP from a closed terminal), turned into readable bytes so the event loop can answer
// them as it answers the Quit item, instead of the process dying mid-frame with its socket left.

#include <functional>
#include <optional>
#include <string>

namespace purrl::platform {

// Installs the handlers once and gives the read end of the pipe they write to: non-blocking and
// close-on-exec. -1 when no pipe could be made (the signals then end the process as before).
int termination_signal_pipe();

// The next signal waiting in the pipe, or nothing when none waits.
std::optional<int> read_termination_signal(int pipe);

// "SIGTERM", "SIGINT", "SIGHUP", or "signal <n>".
std::string signal_name(int signal);

// Hands every signal waiting in the pipe to `handler` by its name, as a guarded callback. Each back
// end calls it when its event loop sees the pipe readable.
void deliver_termination_signals(int pipe, const std::function<void(const std::string&)>& handler);

}  // namespace purrl::platform
