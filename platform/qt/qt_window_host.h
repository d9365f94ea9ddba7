#pragma once

// The top-level widget of a window. Without a compositor a translucent one is cut to the pixels
// its views cover, refreshed just before each repaint so it never shows a stale or black area.

#include <QColor>
#include <QPoint>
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

    bool shaped_ = false;
    bool shape_dirty_ = false;
    bool movable_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    QColor fill_;
};

}  // namespace purrl::platform::qt
