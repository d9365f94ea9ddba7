#pragma once

// Stores settings on a thread of their own, so that the event loop never waits on the disk: a
// write, its fsync and the rename can take a tenth of a second on a busy disk, and a walk draws a
// frame every sixtieth. What each store found is handed back through `post`, which runs it on the
// event loop. A value waiting for its turn is replaced by a later one for the same key: only the
// latest is worth writing.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace purrl::platform {

class StoreWorker {
public:
    using Store = std::function<std::optional<StoreFailure>(const std::string& key, double value)>;
    using Post = std::function<void(std::function<void()>)>;

    StoreWorker(Store store, Post post);
    ~StoreWorker();  // finishes what was given, then ends the thread
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Returns at once. `done` is posted with what the store found; a value overtaken before its
    // turn is not written, and its `done` is dropped with it.
    void store(const std::string& key, double value, StoreDone done);
    // Waits until every value given so far is written or refused (at the program's end).
    void finish();

private:
    struct Job {
        double value;
        StoreDone done;
    };
    void run();

    Store store_;
    Post post_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Job> waiting_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace purrl::platform
