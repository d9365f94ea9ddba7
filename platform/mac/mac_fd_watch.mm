#include "platform/mac/mac_fd_watch.h"

namespace purrl::platform::mac {

FdWatch::FdWatch(int fd, Action readable)
    : handle_(Retained<NSFileHandle>::adopt([[NSFileHandle alloc] initWithFileDescriptor:fd closeOnDealloc:NO])),
      readable_(Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(readable)])) {
    [[NSNotificationCenter defaultCenter] addObserver:readable_.get()
                                             selector:@selector(perform:)
                                                 name:NSFileHandleDataAvailableNotification
                                               object:handle_.get()];
    wait();
}

FdWatch::~FdWatch() { [[NSNotificationCenter defaultCenter] removeObserver:readable_.get()]; }

}  // namespace purrl::platform::mac
