/*
 * Draws images through per-rectangle clips and reads the top-level window's flags for the keeping
 * decision.
 */
#include "platform/qt/qt_widget_drawing.h"

namespace purrl::platform::qt {

void blit(QPainter& painter, const QRegion& dirty, const QPoint& at, const QImage& image) {
    for (const QRect& part : dirty) {
        // Replaces the previous clip, so the painter returns still clipped to the last rectangle.
        painter.setClipRect(part);
        painter.drawImage(at, image);
    }
}

bool keeps_drawings(const QWidget* view) {
    return view->window()->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

}  // namespace purrl::platform::qt
