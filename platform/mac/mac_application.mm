#include "platform/mac/mac_application.h"

#include "platform/process/callback_guard.h"

@implementation PurrlApplicationDelegate

- (instancetype)init {
    if ((self = [super init])) {
        _launched = new purrl::platform::Action();
        _reopened = new purrl::platform::Action();
    }
    return self;
}

- (void)dealloc {
    delete _launched;
    delete _reopened;
    [super dealloc];
}

- (void)setLaunch:(purrl::platform::Action)launched {
    *_launched = std::move(launched);
}

- (void)setReopen:(purrl::platform::Action)reopened {
    *_reopened = std::move(reopened);
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    purrl::platform::deliver(*_launched);
}

// A click on the Dock icon, or opening the application again, shows the settings window, which is
// the program's only window; AppKit's own handling would do nothing for a program without one.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)visible {
    (void)sender;
    (void)visible;
    purrl::platform::deliver(*_reopened);
    return NO;
}

// The settings window's close button never ends the program; only its menu does.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    (void)sender;
    return NO;
}

@end
