#pragma once

// Pictures and recordings. Both reach AppKit and AVFoundation only as bytes already read and
// checked (checked_media.h): a regular file, bounded, and for a picture a PNG of bounded size,
// so the system's decoders are never handed a path that could block or unpack to gigabytes.

#import <AppKit/AppKit.h>
#import <AVFoundation/AVFoundation.h>

#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacImage final : public Image {
public:
    explicit MacImage(Retained<NSImage> image) : image_(std::move(image)) {}
    Size size() const override;
    void set_size(Size size) override;
    NSImage* ns_image() const { return image_.get(); }

private:
    Retained<NSImage> image_;
};

// nullptr for a missing, unreadable or refused file. With a non-empty `double_path` and a screen
// of more than one pixel per point, the twice-size picture is added as a second representation,
// taken only when it is exactly twice as large; AppKit draws whichever suits the screen.
std::shared_ptr<MacImage> load_mac_image(const std::string& path, const std::string& double_path);

// One recording. AVAudioPlayer decodes AAC and Apple Lossless itself, from the checked bytes.
// A recording that is refused or cannot be decoded, or a machine without a sound device, gives a
// silent player: messages to its absent player do nothing.
class MacAudioPlayer final : public AudioPlayer {
public:
    explicit MacAudioPlayer(const std::string& path);
    ~MacAudioPlayer() override;  // silences the player: a sound is heard only while its player is held
    MacAudioPlayer(const MacAudioPlayer&) = delete;
    MacAudioPlayer& operator=(const MacAudioPlayer&) = delete;
    void set_volume(double volume) override;
    void play() override;
    void pause() override;

private:
    Retained<AVAudioPlayer> player_;
};

}  // namespace purrl::platform::mac
