#include "platform/mac/mac_desktop_events.h"

namespace purrl::platform::mac {

void MacDesktopEvents::observe(SystemEvent event, Action handler) {
    // The workspace's own centre posts the wake and session notifications; screen unlocking is
    // system-wide, on the distributed centre.
    NSNotificationCenter* centre = [[NSWorkspace sharedWorkspace] notificationCenter];
    NSString* name = nil;
    switch (event) {
        case SystemEvent::DidWake: name = NSWorkspaceDidWakeNotification; break;
        case SystemEvent::ScreensDidWake: name = NSWorkspaceScreensDidWakeNotification; break;
        case SystemEvent::SessionDidBecomeActive: name = NSWorkspaceSessionDidBecomeActiveNotification; break;
        case SystemEvent::ScreenIsUnlocked:
            centre = [NSDistributedNotificationCenter defaultCenter];
            name = @"com.apple.screenIsUnlocked";
            break;
    }
    auto observer = Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(handler)]);
    [centre addObserver:observer.get() selector:@selector(perform:) name:name object:nil];
    observers_.push_back(std::move(observer));
}

}  // namespace purrl::platform::mac
