/*
 * Paints a layer's shadow, fill, tint and border, and works out how much room and which pixels
 * they take. paint_layer stacks the parts from back to front, all on the same rounded path, while
 * ShadowCache blurs a stencil of the box once and redraws the result until the box's size or the
 * style changes. The blur radius from box_radius sets both the blurred image's extent and the
 * margin reported to callers, so the two change together. Cut windows get neither shadow nor
 * antialiasing, to match rounded_region.
 */
#include "platform/qt/qt_layer_painting.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_opaque_region.h"

namespace purrl::platform::qt {
namespace {

// Core Animation draws shadows three points below the layer unless told otherwise.
constexpr int SHADOW_DROP = 3;

// Three box blurs of this radius come close to a Gaussian with sigma = shadow radius / 2.
int box_radius(const LayerStyle& style) {
    // Three boxes of width w have a variance of (w * w - 1) / 4, which solved for sigma squared
    // gives w = sqrt(4 * sigma * sigma + 1) and a radius of (w - 1) / 2. A shadow radius of 8
    // gives sigma 4, w about 8.06, and a box radius of 3.53, rounded to 4.
    const double sigma = std::max(0.0, style.shadow_radius) / 2.0;
    return std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

double clamp_radius(const QRectF& box, double radius) {
    // At most half the shorter side: a 40 by 10 box asked for radius 8 gets 5, which makes its
    // ends round.
    return std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2.0);
}

QPainterPath rounded_path(const QRectF& box, double radius) {
    QPainterPath path;
    const double r = clamp_radius(box, radius);
    path.addRoundedRect(box, r, r);
    return path;
}

// One pass each way of a running-sum box blur over an alpha plane; outside the plane is empty.
void box_blur(std::vector<float>& plane, int width, int height, int radius) {
    // Results wait here until the line is done, because the running sum still has to subtract the
    // unblurred values it passed.
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    auto blur_line = [&](auto at, int length) {
        float sum = 0;
        // Holds the first `radius` values only; the loop below adds the one at i + radius before
        // it writes i. With radius 1, a lone 1 at index 2 becomes a third at indices 1, 2 and 3.
        for (int i = 0; i < std::min(radius, length); ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            if (i + radius < length) sum += at(i + radius);
            if (i - radius - 1 >= 0) sum -= at(i - radius - 1);
            line[static_cast<std::size_t>(i)] = sum * scale;
        }
        for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
    };
    for (int y = 0; y < height; ++y) {
        blur_line([&](int x) -> float& { return plane[static_cast<std::size_t>(y * width + x)]; }, width);
    }
    for (int x = 0; x < width; ++x) {
        blur_line([&](int y) -> float& { return plane[static_cast<std::size_t>(y * width + x)]; }, height);
    }
}

}  // namespace

// Three blurs reach 3 radii out, but past 2 what is left is under 2 % of the shadow's strength:
// not worth repainting in every frame.
int shadow_reach(const LayerStyle& style) { return 2 * box_radius(style); }

bool layer_fills(const LayerStyle& style) {
    return style.background.kind != Color::Kind::Clear && style.background.alpha > 0;
}

bool layer_edges(const LayerStyle& style) { return style.border_width > 0 && style.border_color.alpha > 0; }

bool layer_shows(const LayerStyle& style) {
    return layer_fills(style) || layer_edges(style) || style.shadow_opacity > 0;
}

int shadow_margin(const LayerStyle& style) {
    if (style.shadow_opacity <= 0) return 0;
    // Sized for the bottom edge, where the drop adds to the reach: a box radius of 4 gives 8 + 3 =
    // 11, used for every side.
    return shadow_reach(style) + SHADOW_DROP;
}

QRegion rounded_region(const QRect& box, double corner_radius) {
    if (box.isEmpty()) return {};
    if (corner_radius <= 0) return QRegion(box);
    QImage stencil(box.size(), QImage::Format_ARGB32_Premultiplied);
    stencil.fill(Qt::transparent);
    {
        // The painter must end before the stencil's pixels are read, hence the inner scope.
        QPainter painter(&stencil);
        // opaque_region counts any alpha above zero as shown, so antialiased corner pixels would
        // widen the region.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(rounded_path(QRectF(QPointF(0, 0), QSizeF(box.size())), corner_radius));
    }
    return opaque_region(stencil).translated(box.topLeft());
}

void ShadowCache::paint(QPainter& painter, const QRect& box, const LayerStyle& style) {
    if (style.shadow_opacity <= 0 || box.isEmpty()) return;
    // The box's position is not compared: a layer that only moves keeps its blurred image.
    if (image_.isNull() || size_ != box.size() || !(style_ == style)) {
        const int radius = box_radius(style);
        // Each of the three passes spreads the shadow by one radius, so this border holds all of
        // it. With radius 4, a 100 by 40 box gets a 124 by 64 image.
        extent_ = 3 * radius;
        const int width = box.width() + 2 * extent_;
        const int height = box.height() + 2 * extent_;
        QImage stencil(width, height, QImage::Format_Alpha8);
        stencil.fill(0);
        {
            QPainter stencil_painter(&stencil);
            stencil_painter.setRenderHint(QPainter::Antialiasing, true);
            stencil_painter.fillPath(
                rounded_path(QRectF(extent_, extent_, box.width(), box.height()), style.corner_radius),
                QColor(0, 0, 0, 255));
        }
        std::vector<float> plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            // Image rows may be padded in memory, so they are fetched one at a time; the plane is
            // packed, with row y starting at y * width.
            const uchar* row = stencil.constScanLine(y);
            for (int x = 0; x < width; ++x) plane[static_cast<std::size_t>(y * width + x)] = row[x] / 255.0f;
        }
        for (int pass = 0; pass < 3; ++pass) box_blur(plane, width, height, radius);

        image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        const float strength = static_cast<float>(std::clamp(style.shadow_opacity, 0.0, 1.0));
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float a = std::clamp(plane[static_cast<std::size_t>(y * width + x)] * strength, 0.0f, 1.0f);
                // Black stays 0 in every colour channel whatever its alpha, so the value is
                // already premultiplied as the format requires.
                row[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(a * 255.0f)));
            }
        }
        size_ = box.size();
        style_ = style;
    }
    // Moves back by the border, less the drop: with an extent of 12, a box at (20, 20) has its
    // image drawn at (8, 11).
    painter.drawImage(box.topLeft() - QPoint(extent_, extent_ - SHADOW_DROP), image_);
}

void paint_layer(QPainter& painter, const LayerPaint& layer, const QPalette& palette, ShadowCache* shadow) {
    if (layer.opacity <= 0 || layer.box.isEmpty()) return;
    const LayerStyle& style = layer.style;
    painter.save();
    // Replaces the opacity the painter came with rather than multiplying it; restore() below
    // brings the caller's back.
    painter.setOpacity(layer.opacity);
    painter.setRenderHint(QPainter::Antialiasing, !layer.shaped);

    const QRectF box(layer.box);
    if (shadow && !layer.shaped) shadow->paint(painter, layer.box, style);

    const QPainterPath path = rounded_path(box, style.corner_radius);
    // Without a compositor the window shows raw pixels, so the box gets an opaque backdrop.
    if (layer.shaped) painter.fillPath(path, palette.color(QPalette::Window));
    const QColor background = to_qcolor(style.background, palette);
    if (background.alpha() > 0) painter.fillPath(path, background);
    // The material lies over the layer's own colour, as the Mac's effect views draw it.
    if (layer.tint.isValid() && layer.tint.alpha() > 0) painter.fillPath(path, layer.tint);

    const QColor border = to_qcolor(style.border_color, palette);
    if (style.border_width > 0 && border.alpha() > 0) {
        // A pen straddles its path, so the path moves in by half the width to keep the stroke
        // inside the box. A border of 2 on a corner of 8 follows a path of radius 7, and its outer
        // edge meets the fill's corner of 8.
        const double inset = style.border_width / 2;
        painter.setPen(QPen(border, style.border_width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            rounded_path(box.adjusted(inset, inset, -inset, -inset), std::max(0.0, style.corner_radius - inset)));
    }
    painter.restore();
}

}  // namespace purrl::platform::qt
