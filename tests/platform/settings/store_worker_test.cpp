// The thread that writes the settings: the caller never waits for the disk, only the latest value
// waiting for its turn is written, what each store found comes back through the event loop, and
// the end of the program waits for what was given.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/settings/store_worker.h"

namespace purrl::platform {
namespace {

// A disk that can be held up: each write waits while the gate is shut.
class SlowDisk {
public:
    std::optional<StoreFailure> write(const std::string& key, double value) {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        if (value < 0) throw std::runtime_error("the disk broke");
        written_.push_back(key + "=" + std::to_string(value));
        if (value > 1) return StoreFailure{"no room", true};
        return std::nullopt;
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait_for_started(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= count; });
    }
    std::vector<std::string> written() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int started_ = 0;
    std::vector<std::string> written_;
};

// The event loop: what the worker posts waits here until the test runs it.
class Loop {
public:
    void post(std::function<void()> work) {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    void run() {
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard lock(mutex_);
            due.swap(posted_);
        }
        for (const auto& work : due) work();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};

TEST(StoreWorker, ADragOnASlowDiskWritesTheFirstAndTheLatestValueAndTellsTheLoopOfEach) {
    struct Case {
        std::string name;
        std::vector<double> drag;                 // given while the first write is held up
        std::vector<std::string> written;         // what reaches the disk, in order
        std::vector<std::optional<StoreFailure>> told;  // what the loop hears, in order
    };
    const std::vector<Case> cases = {
        {"a long drag", {0.1, 0.2, 0.3, 0.4, 0.5}, {"v=0.100000", "v=0.500000"}, {std::nullopt, std::nullopt}},
        {"one step", {0.25}, {"v=0.250000"}, {std::nullopt}},
        {"a full disk at the end", {0.1, 0.2, 2.0}, {"v=0.100000", "v=2.000000"}, {std::nullopt, StoreFailure{"no room", true}}},
        {"a write that throws", {0.1, -1.0}, {"v=0.100000"}, {std::nullopt, StoreFailure{"the disk broke"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowDisk disk;
        Loop loop;
        std::vector<std::optional<StoreFailure>> told;
        StoreWorker worker([&](const std::string& key, double value) { return disk.write(key, value); },
                           [&](std::function<void()> work) { loop.post(std::move(work)); });
        for (std::size_t i = 0; i < c.drag.size(); ++i) {
            worker.store("v", c.drag[i], [&](const std::optional<StoreFailure>& failure) { told.push_back(failure); });
            // The first is under way, held by the disk, before the others come: store() did not wait.
            if (i == 0) disk.wait_for_started(1);
        }
        EXPECT_TRUE(disk.written().empty());
        disk.open();
        worker.finish();
        EXPECT_EQ(disk.written(), c.written);
        EXPECT_TRUE(told.empty());  // nothing is told off the loop
        loop.run();
        EXPECT_EQ(told, c.told);
    }
}

TEST(StoreWorker, KeysWaitSideBySideAndTheEndWritesWhatWasGiven) {
    SlowDisk disk;
    Loop loop;
    {
        StoreWorker worker([&](const std::string& key, double value) { return disk.write(key, value); },
                           [&](std::function<void()> work) { loop.post(std::move(work)); });
        worker.store("a", 0.1, nullptr);
        disk.wait_for_started(1);
        worker.store("b", 0.2, nullptr);
        worker.store("a", 0.3, nullptr);
        worker.store("b", 0.4, nullptr);
        disk.open();
    }  // ended without finish(): the destructor writes what waits
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"a=0.100000", "a=0.300000", "b=0.400000"}));
}

}  // namespace
}  // namespace purrl::platform
