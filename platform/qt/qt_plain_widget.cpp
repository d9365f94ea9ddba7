#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_opaque_region.h"
#include "platform/qt/qt_widget_drawing.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {

PlainWidget::PlainWidget() { setAttribute(Qt::WA_NoSystemBackground); }

void PlainWidget::paintEvent(QPaintEvent* event) {
    const QColor tint = material_tint();
    // A clear layer (the overlay's backdrop, as wide as the screen) has nothing to draw or keep.
    if ((!wants_layer || !layer_shows(layer)) && !tint.isValid()) {
        drawn_ = QImage();
        return;
    }
    const double opacity = effective_opacity(this);
    if (opacity <= 0) return;

    const Drawn wanted{.size = size(),
                       .style = wants_layer ? layer : LayerStyle{},
                       .tint = tint,
                       .backdrop = palette().color(QPalette::Window),
                       .shaped = is_shaped(this),
                       .pixel_ratio = devicePixelRatioF()};
    if (drawn_.isNull() || !(wanted == drawn_for_)) {
        drawn_ = QImage((QSizeF(wanted.size) * wanted.pixel_ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(wanted.pixel_ratio);
        drawn_.fill(Qt::transparent);
        QPainter canvas(&drawn_);
        paint_layer(canvas,
                    {.box = layer_box(), .style = wanted.style, .tint = tint, .shaped = wanted.shaped, .opacity = 1.0},
                    palette(), &shadow_);
        drawn_for_ = wanted;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    blit(painter, event->region(), QPoint(0, 0), drawn_);
    if (!keeps_drawings(this)) drawn_ = QImage();
}

// A hidden view's drawings are only memory: a walk's bubble is gone for minutes, and a closed
// settings window may never come back. They are drawn again, the same, when shown.
void PlainWidget::hideEvent(QHideEvent* event) {
    drawn_ = QImage();
    shadow_.clear();
    QWidget::hideEvent(event);
}

QRegion PlainWidget::solid_shape() const {
    if (!wants_layer || (!layer_fills(layer) && !layer_edges(layer))) return {};
    return rounded_shape(layer.corner_radius);
}

QRegion PlainWidget::rounded_shape(double corner_radius) const {
    const QRect box = layer_box();
    if (box.size() != shape_box_.size() || corner_radius != shape_radius_) {
        shape_ = rounded_region(QRect(QPoint(0, 0), box.size()), corner_radius);
        shape_radius_ = corner_radius;
    }
    shape_box_ = box;
    return shape_.translated(box.topLeft());
}

QRegion EffectWidget::solid_shape() const { return rounded_shape(wants_layer ? layer.corner_radius : 0); }

QColor EffectWidget::material_tint() const {
    // In a window the user reads, the text of the windows behind would show through a frost that
    // nothing blurs: there the materials are opaque. The overlay's bubble stays a frost.
    const bool bare = !keeps_drawings(this) && !window()->property(BLURRED_BEHIND_PROPERTY).toBool();
    switch (material) {
        case Material::HUDWindow:
            // A light frost: the bubble's text is black, and must stay readable over any desktop.
            return QColor(248, 248, 250, bare ? 255 : 214);
        case Material::UnderWindowBackground: {
            QColor window = palette().color(QPalette::Window);
            window.setAlpha(bare ? 255 : 235);
            return window;
        }
    }
    return {};
}

}  // namespace purrl::platform::qt
