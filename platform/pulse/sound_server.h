#pragma once

// The connection to the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service) and
// the playback of decoded recordings on it.
//
// The server may be missing when we start (login autostart races it) and may stop and come back
// while we run. Nothing here waits for it: whenever a sound is wanted and there is no connection,
// a new one is tried, and the sound starts as soon as it is made. There is no polling in between.
// The server's loss and return are reported once each (desktop_notices.h).

#include <functional>
#include <memory>

#include "platform/audio/decoded_sound.h"

namespace purrl::platform::pulse {

class Playback;

class SoundServer {
public:
    using Post = std::function<void(std::function<void()>)>;

    // post runs a function on the main thread later; the notices are reported through it.
    explicit SoundServer(Post post);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Connects unless connected or connecting. Returns at once.
    void connect();

    // One sound, silent until played. Holding the result keeps its stream; dropping it fades it
    // out and ends it.
    std::shared_ptr<Playback> prepare(std::shared_ptr<const audio::DecodedSound> sound);

    // Run under the server's lock; used by Playback.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Playback {
public:
    virtual ~Playback() = default;
    virtual void set_volume(double volume) = 0;  // 0 to 1, applied to what is sent from now on
    virtual void play() = 0;                     // starts, or resumes after pause
    virtual void pause() = 0;                    // fades out within milliseconds, keeping the place
};

}  // namespace purrl::platform::pulse
