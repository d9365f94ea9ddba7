#pragma once

// The file whose presence means "start Purrl at login": a launchd agent's property list on macOS,
// an XDG autostart desktop entry on Linux. Both are written whole, each time.

#include <string>
#include <string_view>
#include <vector>

namespace purrl {

// Apple's XML property list with Label, ProcessType "Interactive", ProgramArguments and RunAtLoad.
// Throws Failure for text that XML cannot carry (invalid UTF-8, control characters other than
// tab, line feed and carriage return), so that every file written parses.
std::string launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments);

// An autostart entry that runs the program arguments. `executable`, an absolute path, is the
// program whose absence makes the login skip the entry (after the program was removed). Throws
// Failure for text a desktop entry cannot carry (invalid UTF-8, control characters other than tab,
// line feed and carriage return).
std::string autostart_entry(const std::string& name, const std::vector<std::string>& program_arguments,
                            const std::string& executable);

// The Exec value as it stands in the file: each argument quoted when it must be, "%" doubled, then the
// entry's own string escapes applied.
std::string desktop_exec_value(const std::vector<std::string>& program_arguments);

}  // namespace purrl
