#include "platform/qt/qt_opaque_region.h"

#include <QRect>
#include <vector>

namespace purrl::platform::qt {
namespace {

// The runs [start, end) of shown pixels in one row, as pairs.
void row_runs(const QRgb* row, int width, std::vector<int>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && qAlpha(row[x]) == 0) ++x;
        if (x == width) break;
        const int start = x;
        while (x < width && qAlpha(row[x]) != 0) ++x;
        runs.push_back(start);
        runs.push_back(x);
    }
}

}  // namespace

QRegion opaque_region(const QImage& image) {
    if (image.isNull()) return {};
    const QImage pixels = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                  : image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    if (!image.hasAlphaChannel()) return QRegion(0, 0, width, pixels.height());

    // Rows with the same runs become one band; each band is one rectangle per run, as a region keeps
    // them (sorted by y, then x, and never overlapping).
    std::vector<QRect> rects;
    std::vector<int> band;
    std::vector<int> runs;
    int band_top = 0;
    auto close_band = [&](int bottom) {
        for (std::size_t i = 0; i < band.size(); i += 2)
            rects.emplace_back(QPoint(band[i], band_top), QPoint(band[i + 1] - 1, bottom - 1));
    };
    for (int y = 0; y < pixels.height(); ++y) {
        row_runs(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), width, runs);
        if (runs == band) continue;
        close_band(y);
        band.swap(runs);
        band_top = y;
    }
    close_band(pixels.height());

    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace purrl::platform::qt
