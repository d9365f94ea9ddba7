#include "platform/qt/qt_image_scaling.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace purrl::platform::qt {
namespace {

struct Tap {
    int low;
    int high;
    uint32_t weight;  // of `high`, out of 256
};

// Where each target pixel's centre falls in the source, along one axis.
std::vector<Tap> taps(int source_length, int target_length) {
    std::vector<Tap> result(static_cast<std::size_t>(target_length));
    const double step = static_cast<double>(source_length) / target_length;
    for (int i = 0; i < target_length; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, source_length - 1.0);
        const int low = static_cast<int>(at);
        result[static_cast<std::size_t>(i)] =
            Tap{low, std::min(low + 1, source_length - 1), static_cast<uint32_t>((at - low) * 256.0 + 0.5)};
    }
    return result;
}

inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    // Two channels at a time, as in 0x00ff00ff lanes.
    const uint32_t keep = 256 - weight;
    const uint32_t even = (((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
    const uint32_t odd = ((((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * weight)) & 0xff00ff00u;
    return even | odd;
}

// The format the raster painter draws fastest, and the one every scaler here reads and writes.
QImage premultiplied(const QImage& source) {
    return source.format() == QImage::Format_ARGB32_Premultiplied
               ? source
               : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each target pixel copied from the source pixel the sources name, into `target`, whose pixels are
// reused when it already has the size.
void copy_by_sources(const QImage& source, const NearestSources& sources, QImage& target) {
    const QSize size(static_cast<int>(sources.columns.size()), static_cast<int>(sources.rows.size()));
    if (source.isNull() || size.isEmpty()) {
        target = QImage();
        return;
    }
    const QImage pixels = premultiplied(source);
    if (target.size() != size || target.format() != QImage::Format_ARGB32_Premultiplied || !target.isDetached())
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(pixels.constScanLine(sources.rows[static_cast<std::size_t>(y)]));
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = 0; x < size.width(); ++x) out[x] = in[sources.columns[static_cast<std::size_t>(x)]];
    }
}

}  // namespace

QImage scale_smoothly(const QImage& source, const QSize& size) {
    if (size.isEmpty() || source.isNull()) return {};
    if (size == source.size()) return source;
    // Bilinear filtering only looks at neighbours; far smaller sizes need Qt's area averaging.
    if (size.width() * 2 < source.width() || size.height() * 2 < source.height()) {
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage pixels = premultiplied(source);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const auto columns = taps(pixels.width(), size.width());
    const auto rows = taps(pixels.height(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        const auto* upper = reinterpret_cast<const uint32_t*>(pixels.constScanLine(row.low));
        const auto* lower = reinterpret_cast<const uint32_t*>(pixels.constScanLine(row.high));
        auto* out = reinterpret_cast<uint32_t*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Tap& column = columns[static_cast<std::size_t>(x)];
            const uint32_t top = mix(upper[column.low], upper[column.high], column.weight);
            const uint32_t bottom = mix(lower[column.low], lower[column.high], column.weight);
            out[x] = mix(top, bottom, row.weight);
        }
    }
    return result;
}

bool nearly_unscaled(const QSize& source, const QSize& size) {
    constexpr double CLOSE = 0.03;
    auto close = [](int from, int to) { return from > 0 && std::abs(to - from) <= CLOSE * from; };
    return close(source.width(), size.width()) && close(source.height(), size.height());
}

void scale_nearest(const QImage& source, const QSize& size, QImage& target) {
    if (size.isEmpty() || source.isNull()) {
        target = QImage();
        return;
    }
    // Each target pixel's centre, in the source.
    auto nearest = [](int source_length, int target_length) {
        std::vector<int> sources(static_cast<std::size_t>(target_length));
        for (int i = 0; i < target_length; ++i)
            sources[static_cast<std::size_t>(i)] =
                std::min(static_cast<int>((i + 0.5) * source_length / target_length), source_length - 1);
        return sources;
    };
    copy_by_sources(source, {nearest(source.width(), size.width()), nearest(source.height(), size.height())}, target);
}

namespace {

// Qt's choice along one axis, read off by scaling a line whose pixels hold their own index. Scaling
// by a plain factor treats the two axes apart, so a line of each gives the whole picture's choice.
std::vector<int> fast_sources_along(int source_length, int target_length, bool across) {
    std::vector<int> sources(static_cast<std::size_t>(std::max(target_length, 0)));
    if (source_length <= 0 || target_length <= 0) return sources;
    QImage line(across ? QSize(source_length, 1) : QSize(1, source_length), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < source_length; ++i) {
        const QPoint at = across ? QPoint(i, 0) : QPoint(0, i);
        line.setPixel(at, 0xff000000u | static_cast<uint32_t>(i));
    }
    const QSize size = across ? QSize(target_length, 1) : QSize(1, target_length);
    const QImage scaled = line.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < target_length; ++i) {
        const QRgb taken = scaled.pixel(across ? QPoint(i, 0) : QPoint(0, i));
        sources[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(taken & 0xffffffu), 0, source_length - 1);
    }
    return sources;
}

}  // namespace

NearestSources fast_scaling_sources(const QSize& source, const QSize& target) {
    return {fast_sources_along(source.width(), target.width(), true),
            fast_sources_along(source.height(), target.height(), false)};
}

QImage scale_by_sources(const QImage& source, const NearestSources& sources) {
    QImage target;
    copy_by_sources(source, sources, target);
    return target;
}

}  // namespace purrl::platform::qt
