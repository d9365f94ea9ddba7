#include "platform/mac/mac_timers.h"

#include "platform/mac/mac_action.h"

namespace purrl::platform::mac {

MacTimer::MacTimer(double interval, bool repeats, Action fire) {
    PurrlAction* target = [[PurrlAction alloc] initWithAction:std::move(fire)];
    timer_ = Retained<NSTimer>::retain([NSTimer scheduledTimerWithTimeInterval:interval
                                                                        target:target
                                                                      selector:@selector(perform:)
                                                                      userInfo:nil
                                                                       repeats:repeats ? YES : NO]);
    [target release];  // the timer has it now
}

}  // namespace purrl::platform::mac
