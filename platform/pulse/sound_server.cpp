#include "platform/pulse/sound_server.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/sample_feed.h"
#include "platform/desktop_notices.h"

namespace purrl::platform::pulse {
namespace {

// How far ahead of the speakers samples are sent: a pause or a volume change is heard within this
// (and a pause's fade-out after it).
constexpr pa_usec_t SENT_AHEAD_USEC = 40'000;

}  // namespace

// One sound's stream and place. Guarded by the main loop's lock: the server's thread fills the
// stream, the main thread plays, pauses and drops it.
struct PlaybackState {
    explicit PlaybackState(std::shared_ptr<const audio::DecodedSound> sound) : feed(std::move(sound)) {}

    audio::SampleFeed feed;
    bool playing = false;
    bool done = false;     // all sent, or the stream failed: nothing more comes
    bool dropped = false;  // its player is gone: the stream ends once faded out and played
    bool drained = false;  // dropped, and all it was sent has been played
    pa_stream* stream = nullptr;
};

struct SoundServer::Impl {
    enum class Known { Unknown, Present, Missing };

    Post post;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    Known known = Known::Unknown;
    std::vector<std::weak_ptr<PlaybackState>> waiting;  // played before the connection was ready
    std::vector<std::shared_ptr<PlaybackState>> fading;  // dropped while heard, kept until faded out

    struct Lock {
        explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    void tell(Notice notice) {
        post([notice] { report(notice); });
    }

    void server_missing() {
        if (known != Known::Missing) tell(Notice::SoundServerMissing);
        known = Known::Missing;
        waiting.clear();
    }

    void drop_context() {
        for (auto& state : fading) forget(*state);
        fading.clear();
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void connect() {
        if (context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return;
        drop_context();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Purrl");
        if (!context) return server_missing();
        pa_context_set_state_callback(context, &Impl::on_context_state, this);
        // Never start a server of our own: the desktop's is the one to play on.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            drop_context();
            server_missing();
        }
    }

    static void on_context_state(pa_context* context, void* userdata) {
        auto& self = *static_cast<Impl*>(userdata);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY: {
                if (self.known == Known::Missing) self.tell(Notice::SoundServerBack);
                self.known = Known::Present;
                auto waiting = std::move(self.waiting);
                self.waiting.clear();
                for (const auto& weak : waiting) {
                    if (auto state = weak.lock(); state && state->playing && !state->stream && !state->done) {
                        self.start_stream(*state);
                    }
                }
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED: self.server_missing(); break;
            default: break;
        }
    }

    void start_stream(PlaybackState& state) {
        const audio::DecodedSound& sound = state.feed.sound();
        pa_sample_spec layout{};
        layout.format = PA_SAMPLE_S16LE;
        layout.rate = static_cast<std::uint32_t>(sound.sample_rate);
        layout.channels = static_cast<std::uint8_t>(sound.channels);
        if (!pa_sample_spec_valid(&layout) || sound.samples.empty()) {
            state.done = true;
            return;
        }
        pa_stream* stream = pa_stream_new(context, "Cat sound", &layout, nullptr);
        if (!stream) return;
        pa_stream_set_write_callback(stream, &Impl::on_write, &state);
        pa_stream_set_state_callback(stream, &Impl::on_stream_state, &state);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(SENT_AHEAD_USEC, &layout));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
            forget_stream(stream);
            state.done = true;
            return;
        }
        state.stream = stream;
    }

    static void forget(PlaybackState& state) {
        if (state.stream) forget_stream(state.stream);
        state.stream = nullptr;
        state.done = true;
    }

    // Ends the streams of dropped sounds that have faded out and been played.
    void end_faded() {
        std::erase_if(fading, [](const std::shared_ptr<PlaybackState>& state) {
            if (!state->drained && !state->done) return false;
            forget(*state);
            return true;
        });
    }

    static void forget_stream(pa_stream* stream) {
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    static void on_stream_state(pa_stream* stream, void* userdata) {
        const pa_stream_state_t now = pa_stream_get_state(stream);
        if (now == PA_STREAM_FAILED || now == PA_STREAM_TERMINATED) static_cast<PlaybackState*>(userdata)->done = true;
    }

    // The server asks for more: send the next samples as the feed gives them.
    static void on_write(pa_stream* stream, std::size_t bytes, void* userdata) {
        auto& state = *static_cast<PlaybackState*>(userdata);
        if (state.feed.silent()) return;
        void* data = nullptr;
        std::size_t room = bytes;
        if (pa_stream_begin_write(stream, &data, &room) < 0 || !data) return;
        const std::size_t count =
            state.feed.fill({static_cast<std::int16_t*>(data), std::min(bytes, room) / sizeof(std::int16_t)});
        if (count == 0) {
            pa_stream_cancel_write(stream);
        } else {
            pa_stream_write(stream, data, count * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE);
        }
        if (state.feed.finished() || (state.dropped && state.feed.silent())) {
            // A sound shorter than what the server waits for before it starts must still play, and
            // a dropped sound's stream ends only once its fade-out has been heard.
            auto* on_drained = state.dropped ? &Impl::on_drained : nullptr;
            if (pa_operation* drain = pa_stream_drain(stream, on_drained, &state)) pa_operation_unref(drain);
        }
    }

    static void on_drained(pa_stream*, int, void* userdata) { static_cast<PlaybackState*>(userdata)->drained = true; }

    // Sends what the server has room for now: it does not ask again for what it asked before.
    static void write_now(PlaybackState& state) {
        if (!state.stream || pa_stream_get_state(state.stream) != PA_STREAM_READY) return;
        const std::size_t room = pa_stream_writable_size(state.stream);
        if (room != 0 && room != static_cast<std::size_t>(-1)) on_write(state.stream, room, &state);
    }
};

namespace {

class StreamPlayback final : public Playback {
public:
    StreamPlayback(SoundServer::Impl& server, std::shared_ptr<const audio::DecodedSound> sound)
        : server_(server), state_(std::make_shared<PlaybackState>(std::move(sound))) {}

    // A sound still heard fades out first: its state stays with the server until then.
    ~StreamPlayback() override {
        SoundServer::Impl::Lock lock(server_.loop);
        state_->feed.pause();
        if (state_->stream && !state_->done && !state_->feed.silent()) {
            state_->dropped = true;
            server_.fading.push_back(state_);
            SoundServer::Impl::write_now(*state_);
            return;
        }
        SoundServer::Impl::forget(*state_);
    }

    void set_volume(double volume) override {
        SoundServer::Impl::Lock lock(server_.loop);
        state_->feed.set_volume(volume);
    }

    void play() override {
        SoundServer::Impl::Lock lock(server_.loop);
        server_.end_faded();
        if (state_->done || state_->playing) return;
        state_->playing = true;
        state_->feed.play();
        if (state_->stream) {
            SoundServer::Impl::write_now(*state_);
        } else if (server_.ready()) {
            server_.start_stream(*state_);
        } else {
            server_.waiting.push_back(state_);
            server_.connect();
        }
    }

    void pause() override {
        SoundServer::Impl::Lock lock(server_.loop);
        if (!state_->playing) return;
        state_->playing = false;
        state_->feed.pause();  // the server asks for the fade-out as it plays what it has
    }

private:
    SoundServer::Impl& server_;
    std::shared_ptr<PlaybackState> state_;
};

}  // namespace

SoundServer::SoundServer(Post post) : impl_(std::make_unique<Impl>()) {
    impl_->post = std::move(post);
    impl_->loop = pa_threaded_mainloop_new();
    if (impl_->loop) pa_threaded_mainloop_start(impl_->loop);
}

SoundServer::~SoundServer() {
    if (!impl_->loop) return;
    {
        Impl::Lock lock(impl_->loop);
        impl_->drop_context();
    }
    pa_threaded_mainloop_stop(impl_->loop);
    pa_threaded_mainloop_free(impl_->loop);
}

void SoundServer::connect() {
    if (!impl_->loop) return;
    Impl::Lock lock(impl_->loop);
    impl_->connect();
}

namespace {
class SilentPlayback final : public Playback {
public:
    void set_volume(double) override {}
    void play() override {}
    void pause() override {}
};
}  // namespace

std::shared_ptr<Playback> SoundServer::prepare(std::shared_ptr<const audio::DecodedSound> sound) {
    if (!impl_->loop || !sound) return std::make_shared<SilentPlayback>();
    return std::make_shared<StreamPlayback>(*impl_, std::move(sound));
}

}  // namespace purrl::platform::pulse
