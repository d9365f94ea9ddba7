/*
 * Runs the store function on one background thread. store() leaves a job in the waiting_ map and
 * signals; run() takes jobs out in key order, one at a time, and posts each outcome. mutex_ guards
 * waiting_, busy_ and ending_, and changed_ signals both new work and finished work, so run() and
 * finish() wait on the same condition.
 */
#include "platform/settings/store_worker.h"

#include <exception>

namespace purrl::platform {

StoreWorker::StoreWorker(Store store, Post post) : store_(std::move(store)), post_(std::move(post)) {
    // Started last: run() reads every member above.
    thread_ = std::thread([this] { run(); });
}

StoreWorker::~StoreWorker() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void StoreWorker::store(const std::string& key, double value, StoreDone done) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.insert_or_assign(key, Job{value, std::move(done)});
    }
    changed_.notify_all();
}

void StoreWorker::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void StoreWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // ending, and nothing left to write
        auto next = waiting_.begin();
        const std::string key = next->first;
        Job job = std::move(next->second);
        waiting_.erase(next);
        // Set under the same lock as the erase; otherwise finish() could see an empty map while
        // this value is still being written.
        busy_ = true;
        // The disk work runs unlocked, so store() can leave a newer value meanwhile, even for the
        // same key.
        lock.unlock();
        std::optional<StoreFailure> failure;
        try {
            failure = store_(key, job.value);
        } catch (const std::exception& error) {
            // Said as a failure to store: the thread must go on for the next value.
            failure = StoreFailure{error.what()};
        }
        if (job.done) post_([done = std::move(job.done), failure = std::move(failure)] { done(failure); });
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace purrl::platform
