#pragma once

// AppKit's coordinates (points, origin bottom left, y up) against Qt's (origin top left, y down),
// and the colours and fonts that the program names by kind.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include "platform/geometry.h"

namespace purrl::platform::qt {

// The primary screen's rectangle in Qt's global coordinates; empty when there is no screen.
QRect primary_screen_rect();

// The screen the user is on: the one under the pointer, else the primary one, else any; its
// rectangle in Qt's global coordinates, empty when there is no screen.
QRect pointer_screen_rect();

// Which edges of a global rectangle another screen lies against, beyond it. Only the right and
// bottom ones: those are the edges a native window's old picture can cross when it moves.
struct SharedEdges {
    bool right = false;
    bool bottom = false;
};
SharedEdges edges_shared_with_other_screens(const QRect& rect);

// Global rectangles: AppKit's origin is the bottom-left corner of the primary screen.
QRect to_qt_global(const Rect& rect);
Rect from_qt_global(const QRect& rect);

// A child's rectangle inside a parent of `parent_height` points. Edges are rounded separately so
// neighbouring views keep touching.
QRect to_qt_child(const Rect& frame, double parent_height);

QColor to_qcolor(const Color& color, const QPalette& palette);

// The system font at a size in points. A point is one logical pixel here, as on the Mac.
QFont system_font(double points);

}  // namespace purrl::platform::qt
