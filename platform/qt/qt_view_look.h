#pragma once

// What every widget behind a view carries for painting: its alpha and layer style, and what a
// window without a compositor needs from it to cut itself to its visible pixels.

#include <QRegion>
#include <QWidget>

#include "platform/geometry.h"

namespace purrl::platform::qt {

class ViewLook {
public:
    virtual ~ViewLook() = default;

    // The pixels this widget covers, in its own coordinates, when the window is cut to its views.
    virtual QRegion solid_shape() const { return {}; }
    // Whether it paints anything at all; cheaper than its shape where that takes work.
    virtual bool shows_pixels() const { return !solid_shape().isEmpty(); }
    // Where it paints, in its own coordinates; a null rectangle for the whole widget.
    virtual QRect drawn_box() const { return {}; }

    double alpha = 1.0;
    bool wants_layer = false;
    LayerStyle layer;
    int margin = 0;  // room around the frame for the shadow, on every side
};

// A top-level window that may have to cut itself to its views (no compositor: no alpha on screen).
class ShapeHost {
public:
    virtual ~ShapeHost() = default;
    virtual bool shaped() const = 0;
    virtual void shape_changed() = 0;
};

ShapeHost* shape_host_of(const QWidget* widget);
bool is_shaped(const QWidget* widget);
void note_shape_changed(const QWidget* widget);

// The product of the alphas from the widget up to its window. In a cut window a pixel is either
// shown or not, so there it is 0 or 1.
double effective_opacity(const QWidget* widget);

}  // namespace purrl::platform::qt
