#pragma once

// The variables the program sets for itself alone for its whole run (a session bus address that
// keeps libdbus from starting a bus of its own), with the values the user's session gave them, so
// that the programs it starts (the mail program) get the user's environment back.

#include <functional>

namespace purrl::platform::qt {

// Sets `name` to `value` for this process, remembering the user's value (or that there was none).
void set_for_this_program(const char* name, const char* value);

// Runs `start` with the user's values in place, then puts the program's own back. Meant for a
// call that starts a program at once, on the main thread.
bool with_user_environment(const std::function<bool()>& start);

}  // namespace purrl::platform::qt
