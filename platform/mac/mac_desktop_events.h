#pragma once

// The system's "welcome back" notifications: the workspace's wake, display wake and session
// notifications, and the distributed centre's screen unlock. The centres do not keep their
// observers, and ours are never removed: this object keeps them for the life of the process.

#include <vector>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacDesktopEvents {
public:
    MacDesktopEvents() = default;
    MacDesktopEvents(const MacDesktopEvents&) = delete;
    MacDesktopEvents& operator=(const MacDesktopEvents&) = delete;

    void observe(SystemEvent event, Action handler);

private:
    std::vector<Retained<PurrlAction>> observers_;
};

}  // namespace purrl::platform::mac
