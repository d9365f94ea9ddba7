#pragma once

// Core Animation's layer look on a QPainter: rounded fill, material tint, border and a soft drop
// shadow. Linux has no behind-window blur, so a material is a translucent tint.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include "platform/geometry.h"

namespace purrl::platform::qt {

// Whether a layer's fill or border puts pixels inside its box.
bool layer_fills(const LayerStyle& style);
bool layer_edges(const LayerStyle& style);
// Whether a layer of this style shows at all: fill, border or shadow.
bool layer_shows(const LayerStyle& style);

// Room a layer's shadow needs around its box; 0 without a shadow.
int shadow_margin(const LayerStyle& style);

// A rounded box as a pixel region, matching what paint_layer fills without antialiasing.
QRegion rounded_region(const QRect& box, double corner_radius);

// The blurred shadow of one box size, kept while the size and style stay the same.
class ShadowCache {
public:
    // Draws the shadow of `box` (the layer's frame inside the widget).
    void paint(QPainter& painter, const QRect& box, const LayerStyle& style);
    void clear() { image_ = QImage(); }

private:
    QImage image_;
    QSize size_;
    LayerStyle style_;
    int extent_ = 0;
};

struct LayerPaint {
    QRect box;  // the view's frame inside its widget
    LayerStyle style;
    QColor tint;          // the material's base; invalid for none
    bool shaped = false;  // cut window: opaque backdrop, hard edges, no shadow
    double opacity = 1.0;
};

void paint_layer(QPainter& painter, const LayerPaint& layer, const QPalette& palette, ShadowCache* shadow);

}  // namespace purrl::platform::qt
