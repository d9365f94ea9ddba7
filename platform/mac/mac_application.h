#pragma once

// The application's own delegate, which AppKit calls when the program has launched and when the
// user opens it again (from the Dock or the Finder) while it runs. The application does not keep
// its delegate: the platform object does, for as long as the event loop runs.

#import <AppKit/AppKit.h>

#include "platform/platform.h"

@interface PurrlApplicationDelegate : NSObject <NSApplicationDelegate> {
    purrl::platform::Action* _launched;  // owned
    purrl::platform::Action* _reopened;  // owned; empty until the program listens for requests
}
- (void)setLaunch:(purrl::platform::Action)launched;
- (void)setReopen:(purrl::platform::Action)reopened;
@end
