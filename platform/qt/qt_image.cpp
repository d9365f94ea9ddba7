#include "platform/qt/qt_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>
#include <QHashFunctions>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/files/checked_media.h"
#include "platform/files/png_file.h"
#include "platform/files/regular_file.h"

namespace purrl::platform::qt {

Picture::Picture(QImage pixels) : pixels_(std::move(pixels)) {}

const QImage& Picture::solid() const {
    if (solid_.isNull() && !pixels_.isNull()) {
        // Half-covered pixels count as shown, drawn at full strength in their own colour.
        solid_ = pixels_.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < solid_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(solid_.scanLine(y));
            for (int x = 0; x < solid_.width(); ++x) {
                row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xff000000u) : 0u;
            }
        }
        solid_ = solid_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return solid_;
}

const ShownRuns& Picture::solid_runs() const {
    if (solid_runs_.empty()) solid_runs_ = shown_runs(solid());
    return solid_runs_;
}

QtImage::QtImage(std::shared_ptr<const Picture> picture) : picture_(std::move(picture)) {
    const QImage& pixels = picture_->pixels();
    const double ratio = pixels.devicePixelRatio() > 0 ? pixels.devicePixelRatio() : 1.0;
    size_ = Size{pixels.width() / ratio, pixels.height() / ratio};
}

namespace {

// The file drawn for one size beside the picture's file, when there is one of that size.
QImage drawn_size(const std::string& file, int side) {
    if (file.empty()) return {};
    const std::filesystem::path picture(file);
    std::string name = picture.stem().string();
    if (name.ends_with("-icon")) name.resize(name.size() - 5);
    const auto drawn = load_qt_image((picture.parent_path() / "icons" / (name + "-" + std::to_string(side) + ".png")).string());
    if (!drawn || drawn->picture()->pixels().size() != QSize(side, side)) return {};
    return drawn->picture()->pixels();
}

}  // namespace

QIcon icon_from_picture(const Picture& picture, const std::string& file) {
    const QImage& pixels = picture.pixels();
    // The tray and the windows are given the same picture, each loaded on its own: the one set of
    // copies serves both (an icon shares its copies with every copy of it). Never destroyed: its
    // pixmaps must not outlive the application.
    static auto* last = new std::pair<std::size_t, QIcon>();
    const std::size_t key = qHashMulti(0, pixels.width(), pixels.height(), pixels.format(), QString::fromStdString(file),
                                       qHashBits(pixels.constBits(), static_cast<std::size_t>(pixels.sizeInBytes())));
    if (!last->second.isNull() && last->first == key) return last->second;
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (QImage drawn = drawn_size(file, side); !drawn.isNull()) {
            icon.addPixmap(QPixmap::fromImage(std::move(drawn)));
        } else if (side <= std::max(pixels.width(), pixels.height())) {
            icon.addPixmap(QPixmap::fromImage(pixels.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    if (icon.isNull()) icon.addPixmap(QPixmap::fromImage(pixels));  // a picture smaller than any size
    *last = {key, icon};
    return icon;
}

QIcon icon_for(const QtImage& image) { return icon_from_picture(*image.picture(), image.file()); }

std::shared_ptr<QtImage> load_qt_image(const std::string& path) {
    // Read without blocking and only from a regular file: a named pipe in the assets folder must
    // not stop the program.
    const auto content = files::read_regular(path, LARGEST_PICTURE_FILE_BYTES);
    if (!content) return nullptr;
    auto image = qt_image_from_bytes(*content);
    if (image) image->set_file(path);
    return image;
}

std::shared_ptr<QtImage> qt_image_from_bytes(std::span<const unsigned char> content) {
    // A PNG goes straight to Qt's own reader, once its chunks are known to stay inside the file.
    // Anything else is recognised by its content, which first loads every image format plugin to
    // ask each one.
    const bool png = png::has_signature(content);
    if (png && png::chunk_problem(content)) return nullptr;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(content.data()),
                                               static_cast<qsizetype>(content.size()));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file, png ? QByteArrayLiteral("png") : QByteArray());
    reader.setAutoDetectImageFormat(!png);
    // The header tells the size: a small file can unpack to gigabytes, so judge before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > LARGEST_PICTURE_SIDE || size.height() > LARGEST_PICTURE_SIDE ||
        std::size_t(size.width()) * std::size_t(size.height()) * 4 > LARGEST_PICTURE_PIXEL_BYTES) {
        return nullptr;
    }
    reader.setAllocationLimit(static_cast<int>(LARGEST_PICTURE_PIXEL_BYTES / (1024 * 1024) + 1));
    QImage pixels = reader.read();
    if (pixels.isNull()) return nullptr;
    // Premultiplied is what the raster painter draws fastest.
    pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
    return std::make_shared<QtImage>(std::make_shared<const Picture>(std::move(pixels)));
}

}  // namespace purrl::platform::qt
