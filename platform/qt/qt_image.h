#pragma once

// Images, decoded once when loaded and shared by every view that shows them.

#include <QIcon>
#include <QImage>
#include <memory>
#include <span>
#include <string>

#include "platform/platform.h"
#include "platform/qt/qt_opaque_region.h"

namespace purrl::platform::qt {

class Picture {
public:
    explicit Picture(QImage pixels);
    const QImage& pixels() const { return pixels_; }
    // Each pixel fully shown or fully gone, for windows that cannot show partial alpha.
    const QImage& solid() const;
    // The shown runs of each row of solid(), from which its cut at any size follows.
    const ShownRuns& solid_runs() const;

private:
    QImage pixels_;
    mutable QImage solid_;
    mutable ShownRuns solid_runs_;
};

class QtImage final : public Image {
public:
    explicit QtImage(std::shared_ptr<const Picture> picture);
    Size size() const override { return size_; }
    void set_size(Size size) override { size_ = size; }
    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    // The file it was read from; empty when it came from elsewhere.
    const std::string& file() const { return file_; }
    void set_file(std::string file) { file_ = std::move(file); }

private:
    std::shared_ptr<const Picture> picture_;
    std::string file_;
    Size size_;
};

// An icon for windows and the tray, holding copies at the sizes desktops ask for rather than the
// full picture (the application icon is 512 pixels square: a megabyte kept for nothing). Each size
// is the one drawn for it where it lies beside the picture's file (for "name-icon.png", in
// "icons/name-<side>.png"), else the picture made smaller.
QIcon icon_from_picture(const Picture& picture, const std::string& file = {});
QIcon icon_for(const QtImage& image);

// nullptr for a missing or unreadable file.
std::shared_ptr<QtImage> load_qt_image(const std::string& path);
// The same from a file's content already read; nullptr for what does not decode.
std::shared_ptr<QtImage> qt_image_from_bytes(std::span<const unsigned char> content);

}  // namespace purrl::platform::qt
