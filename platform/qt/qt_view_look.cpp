/*
 * Answers painting questions about a widget from its window, when that is a ShapeHost, and from
 * the alphas of its ancestors.
 */
#include "platform/qt/qt_view_look.h"

namespace purrl::platform::qt {

ShapeHost* shape_host_of(const QWidget* widget) {
    return widget ? dynamic_cast<ShapeHost*>(widget->window()) : nullptr;
}

bool is_shaped(const QWidget* widget) {
    const ShapeHost* host = shape_host_of(widget);
    return host && host->shaped();
}

void note_shape_changed(const QWidget* widget) {
    if (ShapeHost* host = shape_host_of(widget)) host->shape_changed();
}

double effective_opacity(const QWidget* widget) {
    double opacity = 1.0;
    // Stops after the window itself, so a parent of the window has no say.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const auto* look = dynamic_cast<const ViewLook*>(w)) opacity *= look->alpha;
    }
    // Alphas of 0.8 and 0.6 multiply to 0.48, which becomes 0 here.
    if (is_shaped(widget)) return opacity >= 0.5 ? 1.0 : 0.0;
    return opacity;
}

}  // namespace purrl::platform::qt
