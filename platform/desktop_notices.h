#pragma once

// What the desktop layer has to tell the program's log: states of the desktop that come and go
// (a sound server, a tray) and the toolkit's own messages. The layer only reports them; the program
// words them in the running edition and writes them (set at start-up). Always on the main thread.

#include <functional>
#include <string>

namespace purrl::platform {

enum class Notice {
    SoundServerMissing,   // no sound server to play on (at start, or it went away)
    SoundServerBack,      // one is there again after it was missing
    NoTray,               // the desktop has no system tray, and none came soon after start
    OverlayNeedsXwayland,  // a Wayland session with no X server: the overlay cannot be shown
    RunsOnXForOverlay      // QT_QPA_PLATFORM asks for Wayland; Purrl itself runs on X for the overlay
};

// A message of the toolkit itself, by how bad it is.
enum class ToolkitSeverity { Error, Fatal };

struct NoticeReporter {
    std::function<void(Notice)> notice;
    std::function<void(ToolkitSeverity, const std::string&)> toolkit_message;
};

void set_notice_reporter(NoticeReporter reporter);
void report(Notice notice);
void report_toolkit_message(ToolkitSeverity severity, const std::string& message);

}  // namespace purrl::platform
