/*
 * Runs one worker thread that takes file versions from a queue, decodes them and posts each result
 * back. load answers from the cache, or notes the caller under the path and queues the file;
 * finish later stores the result and calls those callers. The queue and the stop flag are guarded
 * by the mutex, while the waiting map and the cache are touched outside it and belong to the event
 * loop's thread.
 */
#include "platform/audio/sound_loader.h"

namespace purrl::platform::audio {
namespace {

// A cat asks for one sound a walk; more than this many waiting means the worker is far behind,
// and the oldest are no longer wanted.
constexpr std::size_t MOST_WAITING = 4;

}  // namespace

// Shared by the loader, the worker and each posted result, so a result that runs after the loader
// is gone still finds this state, with a null owner.
struct SoundLoader::Shared {
    Post post;
    SoundLimits limits;
    SoundLoader* owner = nullptr;  // read and cleared on the event loop's thread only

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<FileVersion> files;  // waiting for the worker
    bool stopping = false;
};

SoundLoader::SoundLoader(Post post, std::size_t cache_bytes, SoundLimits limits)
    : cache_(cache_bytes), shared_(std::make_shared<Shared>()) {
    shared_->post = std::move(post);
    shared_->limits = limits;
    shared_->owner = this;
    worker_ = std::thread([shared = shared_] {
        for (;;) {
            FileVersion file;
            {
                std::unique_lock lock(shared->mutex);
                shared->wake.wait(lock, [&] { return shared->stopping || !shared->files.empty(); });
                // Checked before the queue is read, so files still waiting at shutdown are not
                // decoded.
                if (shared->stopping) return;
                file = std::move(shared->files.front());
                shared->files.pop_front();
            }
            std::shared_ptr<const DecodedSound> sound;
            // Runs without the lock, so load can queue files meanwhile. A failure leaves sound
            // null and is posted like a success.
            if (auto decoded = decode_m4a(file.path, shared->limits))
                sound = std::make_shared<const DecodedSound>(std::move(*decoded));
            shared->post([shared, file = std::move(file), sound = std::move(sound)] {
                if (shared->owner) shared->owner->finish(file, sound);
            });
        }
    });
}

SoundLoader::~SoundLoader() {
    shared_->owner = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    worker_.join();
}

void SoundLoader::load(const std::filesystem::path& path, Ready ready) {
    const auto file = FileVersion::of(path);
    if (!file) return ready(nullptr);
    if (auto kept = cache_.find(*file)) return ready(*kept);

    auto& callers = waiting_[path];
    callers.push_back(std::move(ready));
    if (callers.size() > 1) return;  // already on its way
    ++decodes_;
    std::optional<FileVersion> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->files.push_back(*file);
        // With four files waiting, a fifth pushes out the front one. The file being decoded has
        // already left the queue and does not count.
        if (shared_->files.size() > MOST_WAITING) {
            dropped = std::move(shared_->files.front());
            shared_->files.pop_front();
        }
    }
    if (dropped) waiting_.erase(dropped->path);
    shared_->wake.notify_one();
}

void SoundLoader::finish(const FileVersion& file, std::shared_ptr<const DecodedSound> sound) {
    cache_.keep(file, sound);
    // Taken out of the map before the calls, so a callback may ask for the same path again without
    // changing the list being walked.
    const auto callers = waiting_.extract(file.path);
    if (callers.empty()) return;
    for (const Ready& ready : callers.mapped()) ready(sound);
}

}  // namespace purrl::platform::audio
