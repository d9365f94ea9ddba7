#pragma once

// A file descriptor watched for reading on the main run loop: an NSFileHandle waits for data in
// the background and, when there is some, the centre tells `readable` on the main thread. One wait
// gives one call; the owner calls wait() again when it wants the next. The watch neither reads nor
// closes the descriptor, except through close_after_wait().

#import <Foundation/Foundation.h>

#include <memory>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class FdWatch {
public:
    // Starts the first wait at once.
    FdWatch(int fd, Action readable);
    // Only while no wait is pending, or with the descriptor left open for the life of the process:
    // a wait cannot be called off, and one left behind would watch whatever the number opens next.
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    void wait();

    // Ends the watch and closes its descriptor, never under a wait still pending. With none pending
    // both go at once. Otherwise the watch keeps the descriptor open until its wait ends, and tells
    // nobody: a socket is shut down first, so that the wait ends at once; on anything else it ends
    // with the next data.
    static void close_after_wait(std::unique_ptr<FdWatch> watch);

private:
    // Called with the data; false when the watch has closed and gone.
    bool wait_ended();

    int fd_;
    bool waiting_ = false;
    bool closing_ = false;
    Retained<NSFileHandle> handle_;
    // The centre does not keep its observers: this one is kept here and taken off before it goes.
    Retained<PurrlAction> observer_;
};

}  // namespace purrl::platform::mac
