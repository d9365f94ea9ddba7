#include "platform/pulse/sound_server.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/audio/sample_feed.h"
#include "platform/audio/send_ahead.h"
#include "platform/desktop_notices.h"

namespace purrl::platform::pulse {
namespace {

// How far ahead of the speakers samples are sent (send_ahead.h): enough that a busy machine, slow to
// wake the thread that sends them, does not leave a gap inside a sound. A volume change is heard
// within this; a pause takes back what was sent beyond a little after the place being heard, and
// sends its fade from there, however far ahead that was.
double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint32_t lead_bytes(double seconds, const pa_sample_spec& layout) {
    return static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(seconds * 1e6), &layout));
}
// How far beyond the place being heard a pause's fade starts: the server must still get it in time,
// on a busy machine too.
constexpr pa_usec_t PAUSE_MARGIN_USEC = 40'000;
// The writes a pause may have to take back: their places in the stream and in the sound.
constexpr std::size_t WRITES_KEPT = 64;

}  // namespace

// One sound's stream and place. Guarded by the main loop's lock: the server's thread fills the
// stream, the main thread plays, pauses and drops it.
struct PlaybackState {
    explicit PlaybackState(std::shared_ptr<const audio::DecodedSound> sound) : feed(std::move(sound)) {}

    struct Sent {
        std::int64_t offset;  // in the stream, in bytes
        audio::SampleFeed::Place place;
    };

    audio::SampleFeed feed;
    std::int64_t written = 0;  // bytes sent on the stream
    std::vector<Sent> sent;    // the latest writes, oldest first
    pa_operation* pause_timing = nullptr;  // the server is asked where it plays, for a pause
    bool playing = false;
    bool done = false;     // all sent, or the stream failed: nothing more comes
    bool dropped = false;  // its player is gone: the stream ends once faded out and played
    bool drained = false;  // dropped, and all it was sent has been played
    pa_stream* stream = nullptr;
    audio::SendAhead* ahead = nullptr;  // the server's, which outlives its streams
};

struct SoundServer::Impl {
    enum class Known { Unknown, Present, Missing };

    Post post;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    Known known = Known::Unknown;
    std::vector<std::weak_ptr<PlaybackState>> waiting;  // played before the connection was ready
    std::vector<std::shared_ptr<PlaybackState>> fading;  // dropped while heard, kept until faded out
    audio::SendAhead ahead;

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
        state.ahead = &ahead;
        pa_stream_set_write_callback(stream, &Impl::on_write, &state);
        pa_stream_set_state_callback(stream, &Impl::on_stream_state, &state);
        pa_stream_set_underflow_callback(stream, &Impl::on_underflow, &state);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = lead_bytes(ahead.seconds(monotonic_seconds()), layout);
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &buffer,
                                       static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING),
                                       nullptr, nullptr) < 0) {
            forget_stream(stream);
            state.done = true;
            return;
        }
        state.stream = stream;
    }

    static void forget(PlaybackState& state) {
        cancel_pause_timing(state);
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
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    // The server ran dry: a gap was heard. Only in the middle of a sound does it count; a paused or
    // ended one runs dry as it should. This sound and the next are sent further ahead.
    static void on_underflow(pa_stream* stream, void* userdata) {
        auto& state = *static_cast<PlaybackState*>(userdata);
        if (!state.playing || state.feed.silent() || !state.ahead) return;
        state.ahead->ran_dry(monotonic_seconds());
        const pa_buffer_attr* now = pa_stream_get_buffer_attr(stream);
        if (!now) return;
        pa_buffer_attr grown = *now;
        grown.tlength = lead_bytes(state.ahead->seconds(monotonic_seconds()), *pa_stream_get_sample_spec(stream));
        if (grown.tlength <= now->tlength) return;
        if (pa_operation* change = pa_stream_set_buffer_attr(stream, &grown, nullptr, nullptr)) pa_operation_unref(change);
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
        const audio::SampleFeed::Place place = state.feed.place();
        const std::size_t count =
            state.feed.fill({static_cast<std::int16_t*>(data), std::min(bytes, room) / sizeof(std::int16_t)});
        if (count == 0) {
            pa_stream_cancel_write(stream);
        } else if (pa_stream_write(stream, data, count * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE) == 0) {
            if (state.sent.size() == WRITES_KEPT) state.sent.erase(state.sent.begin());
            state.sent.push_back({state.written, place});
            state.written += static_cast<std::int64_t>(count * sizeof(std::int16_t));
        }
        if (state.feed.finished() || (state.dropped && state.feed.silent())) drain(stream, state);
    }

    // A sound shorter than what the server waits for before it starts must still play, and a
    // dropped sound's stream ends only once its fade-out has been heard.
    static void drain(pa_stream* stream, PlaybackState& state) {
        auto* on_drained = state.dropped ? &Impl::on_drained : nullptr;
        if (pa_operation* drain = pa_stream_drain(stream, on_drained, &state)) pa_operation_unref(drain);
    }

    // A pause: once the server says where it plays, what was sent beyond that is rewritten as the
    // fade-out and silence. Without an answer the fade simply follows what was sent.
    static void take_back_for_pause(PlaybackState& state) {
        if (!state.stream || pa_stream_get_state(state.stream) != PA_STREAM_READY || state.sent.empty()) return;
        cancel_pause_timing(state);
        state.pause_timing = pa_stream_update_timing_info(state.stream, &Impl::on_pause_timing, &state);
    }

    static void cancel_pause_timing(PlaybackState& state) {
        if (!state.pause_timing) return;
        pa_operation_cancel(state.pause_timing);
        pa_operation_unref(state.pause_timing);
        state.pause_timing = nullptr;
    }

    static void on_pause_timing(pa_stream* stream, int success, void* userdata) {
        auto& state = *static_cast<PlaybackState*>(userdata);
        if (state.pause_timing) pa_operation_unref(state.pause_timing);
        state.pause_timing = nullptr;
        // Where the speakers are now, carried on from the server's answer by the clock: the answer may
        // have waited for this thread.
        pa_usec_t heard = 0;
        if (!success || state.playing || state.sent.empty() || pa_stream_get_time(stream, &heard) < 0) return;
        // Our count of what was sent must be the server's, or the places below are not where we think.
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing || timing->write_index_corrupt || timing->write_index != state.written) return;
        const pa_sample_spec* layout = pa_stream_get_sample_spec(stream);
        const auto frame = static_cast<std::int64_t>(pa_frame_size(layout));
        std::int64_t from = static_cast<std::int64_t>(pa_usec_to_bytes(heard + PAUSE_MARGIN_USEC, layout));
        from = std::max(from - from % frame, state.sent.front().offset);
        if (from >= state.written) return;  // all sent is heard by now: the fade follows it
        const auto sent = std::prev(std::upper_bound(state.sent.begin(), state.sent.end(), from,
            [](std::int64_t at, const PlaybackState::Sent& write) { return at < write.offset; }));
        state.feed.pause_back_at(sent->place, static_cast<std::size_t>((from - sent->offset) / frame));
        // The fade, then silence up to where the stream had been written: a resume goes on from there.
        std::vector<std::int16_t> rewritten(static_cast<std::size_t>(state.written - from) / sizeof(std::int16_t), 0);
        state.feed.fill(rewritten);
        pa_stream_write(stream, rewritten.data(), rewritten.size() * sizeof(std::int16_t), nullptr, from, PA_SEEK_ABSOLUTE);
        state.sent.clear();  // what is sent now no longer follows the sound: it is not taken back again
        if (state.dropped) drain(stream, state);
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
        state_->playing = false;
        // Sent is not yet heard: all of it may still be in the server, which a disconnection cuts dead.
        if (state_->stream && !state_->done && pa_stream_get_state(state_->stream) == PA_STREAM_READY) {
            state_->dropped = true;
            server_.fading.push_back(state_);
            SoundServer::Impl::write_now(*state_);
            if (state_->feed.silent()) SoundServer::Impl::drain(state_->stream, *state_);
            SoundServer::Impl::take_back_for_pause(*state_);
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
        state_->feed.pause();
        SoundServer::Impl::take_back_for_pause(*state_);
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
