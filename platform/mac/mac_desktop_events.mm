#include "platform/mac/mac_desktop_events.h"

namespace purrl::platform::mac {

void MacDesktopEvents::observe(SystemEvent event, Action handler) {
    auto observer = Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(handler)]);
    NSNotificationCenter* workspace = [[NSWorkspace sharedWorkspace] notificationCenter];
    switch (event) {
        case SystemEvent::DidWake:
            [workspace addObserver:observer.get() selector:@selector(perform:) name:NSWorkspaceDidWakeNotification object:nil];
            break;
        case SystemEvent::ScreensDidWake:
            [workspace addObserver:observer.get()
                          selector:@selector(perform:)
                              name:NSWorkspaceScreensDidWakeNotification
                            object:nil];
            break;
        case SystemEvent::SessionDidBecomeActive:
            [workspace addObserver:observer.get()
                          selector:@selector(perform:)
                              name:NSWorkspaceSessionDidBecomeActiveNotification
                            object:nil];
            break;
        case SystemEvent::ScreenIsUnlocked:
            [[NSDistributedNotificationCenter defaultCenter] addObserver:observer.get()
                                                                selector:@selector(perform:)
                                                                    name:@"com.apple.screenIsUnlocked"
                                                                  object:nil];
            break;
    }
    observers_.push_back(std::move(observer));
}

}  // namespace purrl::platform::mac
