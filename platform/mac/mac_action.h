#pragma once

// The target of every AppKit callback: timers, controls, menu items and notifications call
// -perform: on one of these, which runs the program's callback through deliver(), so a failure in
// it is reported and the event loop goes on.
//
// Who keeps it: a timer keeps its target until it is spent or invalidated (NSTimer does that);
// controls and menu items do not keep theirs, so the C++ object of the control or item holds it;
// the notification centres do not keep observers, so the desktop events object holds them for
// the life of the process.

#import <Foundation/Foundation.h>

#include "platform/platform.h"

@interface PurrlAction : NSObject {
    purrl::platform::Action* _action;  // owned; a heap object, so the runtime needs no C++ ivar support
}
- (instancetype)initWithAction:(purrl::platform::Action)action;
- (void)perform:(id)sender;
@end
