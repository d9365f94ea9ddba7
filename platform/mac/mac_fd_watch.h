#pragma once

// A file descriptor watched for reading on the main run loop: an NSFileHandle waits for data in
// the background and, when there is some, the centre tells `readable` on the main thread. One wait
// gives one call; the owner calls wait() again when it wants the next. The watch neither reads nor
// closes the descriptor.

#import <Foundation/Foundation.h>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class FdWatch {
public:
    // Starts the first wait at once.
    FdWatch(int fd, Action readable);
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    void wait() { [handle_.get() waitForDataInBackgroundAndNotify]; }

private:
    Retained<NSFileHandle> handle_;
    // The centre does not keep its observers: this one is kept here and taken off before it goes.
    Retained<PurrlAction> readable_;
};

}  // namespace purrl::platform::mac
