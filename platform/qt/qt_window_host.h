#pragma once

// The top-level widget of a window. Without a compositor a translucent one is cut to the pixels
// its views cover, refreshed just before each repaint so it never shows a stale or black area.
// A window that must not take clicks but cannot count on its input shape being honoured keeps its
// native window to the box its views cover instead, moved with them before each repaint.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "platform/qt/qt_view_look.h"

namespace purrl::platform::qt {

class WindowHost final : public QWidget, public ShapeHost {
public:
    WindowHost();

    bool shaped() const override { return shaped_; }
    void shape_changed() override;
    // Cuts the window to its views (true) or shows it whole (false), at once.
    void set_shaped(bool shaped);

    // From now on the window stands for `area` (global) but its native window covers only the
    // views inside it, with their painted margins; with nothing to show it waits off the area.
    void follow_views_within(const QRect& area);
    // The whole window's rectangle, global: what the native window stands for.
    QRect area() const { return following_ ? area_ : geometry(); }
    // A content widget just placed at the area's origin: moved to where the native window is.
    void adopt_content(QWidget* content);

    void set_fill(const QColor& fill);
    void set_movable_by_background(bool movable) { movable_ = movable; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void apply_shape();
    void fit_to_views();
    QRect covered_box() const;

    bool shaped_ = false;
    bool shape_dirty_ = false;
    bool following_ = false;
    bool follow_dirty_ = false;
    QRect area_;
    QPoint offset_;    // where the native window stands inside the area
    QSize kept_size_;  // only grows while following, so walking views seldom resize it
    bool movable_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    QColor fill_;
};

}  // namespace purrl::platform::qt
