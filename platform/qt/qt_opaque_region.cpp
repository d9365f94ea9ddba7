#include "platform/qt/qt_opaque_region.h"

#include <QRect>
#include <algorithm>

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

QImage with_alpha(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// Rows with the same runs become one band; each band is one rectangle per run, as a region keeps
// them (sorted by y, then x, and never overlapping). `row_at(y, runs)` fills the runs of row y.
template <class RowAt>
QRegion region_of_rows(int height, RowAt row_at) {
    std::vector<QRect> rects;
    std::vector<int> band;
    std::vector<int> runs;
    int band_top = 0;
    auto close_band = [&](int bottom) {
        for (std::size_t i = 0; i < band.size(); i += 2)
            rects.emplace_back(QPoint(band[i], band_top), QPoint(band[i + 1] - 1, bottom - 1));
    };
    for (int y = 0; y < height; ++y) {
        row_at(y, runs);
        if (runs == band) continue;
        close_band(y);
        band.swap(runs);
        band_top = y;
    }
    close_band(height);

    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace

QRegion opaque_region(const QImage& image) {
    if (image.isNull()) return {};
    if (!image.hasAlphaChannel()) return QRegion(0, 0, image.width(), image.height());
    const QImage pixels = with_alpha(image);
    return region_of_rows(pixels.height(), [&](int y, std::vector<int>& runs) {
        row_runs(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(), runs);
    });
}

ShownRuns shown_runs(const QImage& image) {
    ShownRuns rows(static_cast<std::size_t>(std::max(image.height(), 0)));
    if (image.isNull()) return rows;
    const QImage pixels = with_alpha(image);
    for (int y = 0; y < pixels.height(); ++y)
        row_runs(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(),
                 rows[static_cast<std::size_t>(y)]);
    return rows;
}

QRegion opaque_region(const ShownRuns& runs, const NearestSources& sources) {
    const auto& columns = sources.columns;
    return region_of_rows(static_cast<int>(sources.rows.size()), [&](int y, std::vector<int>& scaled) {
        scaled.clear();
        const auto row = static_cast<std::size_t>(sources.rows[static_cast<std::size_t>(y)]);
        if (row >= runs.size()) return;
        const std::vector<int>& source = runs[row];
        for (std::size_t i = 0; i < source.size(); i += 2) {
            // The target columns that take a pixel of this run: the sources never go backwards.
            const auto start = std::lower_bound(columns.begin(), columns.end(), source[i]) - columns.begin();
            const auto end = std::lower_bound(columns.begin(), columns.end(), source[i + 1]) - columns.begin();
            if (start == end) continue;
            // A gap the scaling skipped joins two runs into one.
            if (!scaled.empty() && scaled.back() == start) {
                scaled.back() = static_cast<int>(end);
            } else {
                scaled.push_back(static_cast<int>(start));
                scaled.push_back(static_cast<int>(end));
            }
        }
    });
}

}  // namespace purrl::platform::qt
