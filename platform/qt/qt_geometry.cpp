/*
 * Converts rectangles between a y-up and a y-down system, and colours and font sizes into Qt's
 * types. Global rectangles are flipped about the primary screen's bottom edge, child rectangles
 * about their parent's height.
 */
#include "platform/qt/qt_geometry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace purrl::platform::qt {
namespace {

// The clamp keeps the cast inside int, and even the difference of two edges, at most 2e9, still
// fits.
int round_edge(double value) { return static_cast<int>(std::lround(std::clamp(value, -1.0e9, 1.0e9))); }

}  // namespace

QRect primary_screen_rect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect pointer_screen_rect() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().constFirst();
    return screen ? screen->geometry() : QRect();
}

SharedEdges edges_shared_with_other_screens(const QRect& rect) {
    // QRect::right() is the last column inside, so a rectangle covering columns 0 to 1919 is
    // tested against column 1920.
    const QRect beyond_right(rect.right() + 1, rect.top(), 1, rect.height());
    const QRect beyond_bottom(rect.left(), rect.bottom() + 1, rect.width(), 1);
    SharedEdges shared;
    for (const QScreen* screen : QGuiApplication::screens()) {
        shared.right = shared.right || screen->geometry().intersects(beyond_right);
        shared.bottom = shared.bottom || screen->geometry().intersects(beyond_bottom);
    }
    return shared;
}

QRect to_qt_global(const Rect& rect) {
    const QRect primary = primary_screen_rect();
    // Not QRect::bottom(), which is one less than y plus height.
    const double bottom = primary.y() + primary.height();
    const int left = round_edge(primary.x() + rect.origin.x);
    const int right = round_edge(primary.x() + rect.origin.x + rect.size.width);
    // On a 1920x1080 primary screen at 0,0, a rectangle at y 200 and 400 high gets top 1080 - 600
    // = 480 and lower edge 880.
    const int top = round_edge(bottom - (rect.origin.y + rect.size.height));
    const int lower = round_edge(bottom - rect.origin.y);
    return QRect(left, top, right - left, lower - top);
}

Rect from_qt_global(const QRect& rect) {
    const QRect primary = primary_screen_rect();
    const double bottom = primary.y() + primary.height();
    return make_rect(rect.x() - primary.x(), bottom - (rect.y() + rect.height()), rect.width(), rect.height());
}

QRect to_qt_child(const Rect& frame, double parent_height) {
    const int left = round_edge(frame.origin.x);
    // Views spanning 0 to 10.5 and 10.5 to 21 both round the shared edge to 11, giving widths 11
    // and 10; rounding each width would give 11 twice and overrun 21.
    const int right = round_edge(frame.origin.x + frame.size.width);
    const int top = round_edge(parent_height - (frame.origin.y + frame.size.height));
    const int lower = round_edge(parent_height - frame.origin.y);
    return QRect(left, top, std::max(0, right - left), std::max(0, lower - top));
}

QColor to_qcolor(const Color& color, const QPalette& palette) {
    const float alpha = static_cast<float>(std::clamp(color.alpha, 0.0, 1.0));
    QColor result;
    switch (color.kind) {
        case Color::Kind::Clear:
            return QColor(0, 0, 0, 0);
        case Color::Kind::White:
            result = QColor(255, 255, 255);
            break;
        case Color::Kind::Black:
            result = QColor(0, 0, 0);
            break;
        case Color::Kind::Label:
            result = palette.color(QPalette::WindowText);
            break;
        case Color::Kind::SecondaryLabel:
            // The Mac's secondary label is the label colour at half strength.
            result = palette.color(QPalette::WindowText);
            result.setAlphaF(result.alphaF() * 0.5f);
            break;
    }
    // Multiplied, not replaced: a secondary label with alpha 0.5 over an opaque palette colour
    // ends at 0.25.
    result.setAlphaF(result.alphaF() * alpha);
    return result;
}

QFont system_font(double points) {
    QFont font = QApplication::font();
    // Pixel size keeps the screen's DPI out of it. Qt refuses sizes of zero or less, so 0.3, which
    // rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    return font;
}

}  // namespace purrl::platform::qt
