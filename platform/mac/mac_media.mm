#include "platform/mac/mac_media.h"

#include "platform/files/checked_media.h"

namespace purrl::platform::mac {
namespace {

NSData* data_of(const std::vector<unsigned char>& bytes) {
    return [NSData dataWithBytes:bytes.data() length:bytes.size()];
}

// A picture's pixels, shown at `points`.
Retained<NSBitmapImageRep> pixels_of(const PngPicture& picture, NSSize points) {
    auto pixels = Retained<NSBitmapImageRep>::adopt([[NSBitmapImageRep alloc] initWithData:data_of(picture.bytes)]);
    if (pixels) [pixels.get() setSize:points];
    return pixels;
}

bool screens_are_dense() {
    for (NSScreen* screen in [NSScreen screens]) {
        if ([screen backingScaleFactor] > 1.0) return true;
    }
    return false;
}

}  // namespace

Size MacImage::size() const {
    const NSSize points = [image_.get() size];
    return Size{points.width, points.height};
}

void MacImage::set_size(Size size) { [image_.get() setSize:NSMakeSize(size.width, size.height)]; }

std::shared_ptr<MacImage> load_mac_image(const std::string& path, const std::string& double_path) {
    const auto picture = read_png_picture(path);
    if (!picture) return nullptr;
    // One point a pixel, whatever resolution the file claims: the cat's size on the screen is its
    // pixel size, as on the other desktops.
    const NSSize points = NSMakeSize(picture->width, picture->height);
    auto pixels = pixels_of(*picture, points);
    if (!pixels) return nullptr;
    auto image = Retained<NSImage>::adopt([[NSImage alloc] initWithSize:points]);
    [image.get() addRepresentation:pixels.get()];
    if (!double_path.empty() && screens_are_dense()) {
        const auto sharp = read_png_picture(double_path);
        if (sharp && sharp->width == 2 * picture->width && sharp->height == 2 * picture->height) {
            if (auto sharp_pixels = pixels_of(*sharp, points)) [image.get() addRepresentation:sharp_pixels.get()];
        }
    }
    return std::make_shared<MacImage>(std::move(image));
}

MacAudioPlayer::MacAudioPlayer(const std::string& path) {
    const auto bytes = read_recording(path);
    if (!bytes) return;
    NSError* error = nil;
    player_ = Retained<AVAudioPlayer>::adopt([[AVAudioPlayer alloc] initWithData:data_of(*bytes) error:&error]);
}

MacAudioPlayer::~MacAudioPlayer() { [player_.get() stop]; }

void MacAudioPlayer::set_volume(double volume) { [player_.get() setVolume:static_cast<float>(volume)]; }
void MacAudioPlayer::play() { [player_.get() play]; }
void MacAudioPlayer::pause() { [player_.get() pause]; }

}  // namespace purrl::platform::mac
