#include "platform/qt/qt_screen_image.h"

namespace purrl::platform::qt {

std::shared_ptr<QtImage> load_qt_image_for_screen(const std::string& path, const std::string& double_path,
                                                  double screen_ratio) {
    auto image = load_qt_image(path);
    // A screen of one pixel per point never reads the larger file.
    if (!image || screen_ratio <= 1.0 || double_path.empty()) return image;
    auto sharper = load_qt_image(double_path);
    if (!sharper) return image;

    const QImage& plain = image->picture()->pixels();
    QImage pixels = sharper->picture()->pixels();
    if (pixels.size() != plain.size() * 2) return image;
    // Let go of the loaded copy first, so the pixels are not duplicated when their ratio is set.
    sharper.reset();
    pixels.setDevicePixelRatio(plain.devicePixelRatio() * 2);
    auto result = std::make_shared<QtImage>(std::make_shared<const Picture>(std::move(pixels)));
    // The natural size stays the plain picture's, whatever the files say of their density.
    result->set_size(image->size());
    return result;
}

}  // namespace purrl::platform::qt
