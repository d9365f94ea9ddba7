#include "platform/mac/mac_fd_watch.h"

#include <sys/socket.h>
#include <unistd.h>

namespace purrl::platform::mac {

FdWatch::FdWatch(int fd, Action readable)
    : fd_(fd),
      handle_(Retained<NSFileHandle>::adopt([[NSFileHandle alloc] initWithFileDescriptor:fd closeOnDealloc:NO])) {
    // The owner's callback lives in the observer, which outlives this call even when the callback
    // ends the watch.
    observer_ = Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:[this, readable = std::move(readable)] {
        if (wait_ended()) readable();
    }]);
    [[NSNotificationCenter defaultCenter] addObserver:observer_.get()
                                             selector:@selector(perform:)
                                                 name:NSFileHandleDataAvailableNotification
                                               object:handle_.get()];
    wait();
}

FdWatch::~FdWatch() { [[NSNotificationCenter defaultCenter] removeObserver:observer_.get()]; }

void FdWatch::wait() {
    if (waiting_ || closing_) return;
    waiting_ = true;
    [handle_.get() waitForDataInBackgroundAndNotify];
}

bool FdWatch::wait_ended() {
    waiting_ = false;
    if (!closing_) return true;
    ::close(fd_);
    delete this;
    return false;
}

void FdWatch::close_after_wait(std::unique_ptr<FdWatch> watch) {
    if (!watch) return;
    if (!watch->waiting_) {
        ::close(watch->fd_);
        return;  // the watch goes with the pointer
    }
    FdWatch* closing = watch.release();  // kept until its wait ends (wait_ended)
    closing->closing_ = true;
    ::shutdown(closing->fd_, SHUT_RDWR);
}

}  // namespace purrl::platform::mac
