#pragma once

// What the widgets that keep their drawings share: how a drawing is put on screen and where it is kept.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace purrl::platform::qt {

// Blits a prepared image one dirty rectangle at a time. A clip of several rectangles sends every
// row through Qt's generic path and its thread pool; a single rectangle blends directly.
void blit(QPainter& painter, const QRegion& dirty, const QPoint& at, const QImage& image);

// Drawings are kept only in a window that takes no input: the overlay, whose views are painted
// again in every frame of a walk. A window the user works in repaints now and then, and its backing
// store already holds the pixels, so a kept copy there is only memory.
bool keeps_drawings(const QWidget* view);

}  // namespace purrl::platform::qt
