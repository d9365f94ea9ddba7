#include "platform/mac/mac_action.h"

#include "platform/process/callback_guard.h"

@implementation PurrlAction

- (instancetype)initWithAction:(purrl::platform::Action)action {
    if ((self = [super init])) _action = new purrl::platform::Action(std::move(action));
    return self;
}

- (void)dealloc {
    delete _action;
    [super dealloc];
}

- (void)perform:(id)sender {
    (void)sender;
    // The callback may drop the last reference to this very target (a one-shot timer's owner
    // replacing it): keep it until the call is over.
    [[self retain] autorelease];
    purrl::platform::deliver(*_action);
}

@end
