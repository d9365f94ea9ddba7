#pragma once

// Recordings decoded on a worker thread, so that nothing a file holds can hold up the event loop.
//
// Everything but the decoding stays on the event loop's thread: the cache, the requests and the
// calls back. The worker only turns a file into samples; each result goes back through post,
// which runs it on the event loop's thread, where it is kept and handed to whoever asked.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/sound_cache.h"

namespace purrl::platform::audio {

class SoundLoader {
public:
    using Post = std::function<void(std::function<void()>)>;
    using Ready = std::function<void(std::shared_ptr<const DecodedSound>)>;

    // post runs a function on the event loop's thread later; it may be called from the worker.
    SoundLoader(Post post, std::size_t cache_bytes, SoundLimits limits);
    ~SoundLoader();  // waits for the decoding under way, if any; its result is dropped
    SoundLoader(const SoundLoader&) = delete;
    SoundLoader& operator=(const SoundLoader&) = delete;

    // Calls ready with the file's sound (null when it cannot be decoded): at once when it is
    // kept, else through post once decoded. A file that is not a plain file is never decoded.
    // Requests beyond a few waiting are dropped, oldest first, and their ready is never called.
    void load(const std::filesystem::path& path, Ready ready);

    std::size_t decodes() const { return decodes_; }  // files handed to the worker
    const SoundCache& cache() const { return cache_; }

private:
    struct Shared;
    void finish(const FileVersion& file, std::shared_ptr<const DecodedSound> sound);

    SoundCache cache_;
    std::size_t decodes_ = 0;
    std::map<std::filesystem::path, std::vector<Ready>> waiting_;  // by file, on the event loop
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace purrl::platform::audio
