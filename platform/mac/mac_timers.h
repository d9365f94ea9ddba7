#pragma once

// Run-loop timers: NSTimer on the main run loop in its default mode. The run loop keeps a
// scheduled timer and the timer keeps its target (the callback) until it has fired once or been
// invalidated, whether or not the program keeps its handle; the handle keeps only the NSTimer.

#import <Foundation/Foundation.h>

#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacTimer final : public Timer {
public:
    MacTimer(double interval, bool repeats, Action fire);
    void invalidate() override { [timer_.get() invalidate]; }
    bool is_valid() const override { return [timer_.get() isValid]; }

private:
    Retained<NSTimer> timer_;
};

}  // namespace purrl::platform::mac
