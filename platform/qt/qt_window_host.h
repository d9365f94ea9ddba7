#pragma once

// The top-level widget of a window. Without a compositor a translucent one is cut to the pixels
// its views cover, refreshed just before each repaint so it never shows a stale or black area.
// A window that must not take clicks but cannot count on its input shape being honoured shows each
// of its views in a native window of that view's size instead, moved with it before each repaint.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_view_look.h"
#include "platform/qt/qt_view_piece.h"

namespace purrl::platform::qt {

class WindowHost final : public QWidget, public ShapeHost {
public:
    WindowHost();
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool shaped() const override { return shaped_; }
    void shape_changed() override;
    // Cuts the window to its views (true) or shows it whole (false), at once.
    void set_shaped(bool shaped);

    // From now on the window stands for `area` (global), and each view of its content view shows
    // in a native window of its own over what the view draws, within the area (pieces). Against
    // an edge `shared` with another screen, a piece never moves so that its old picture, shown a
    // moment at its new place, would reach over that screen.
    void follow_views_within(const QRect& area, SharedEdges shared);
    // The whole window's rectangle, global: what its native windows stand for.
    QRect area() const { return following_ ? area_ : geometry(); }

    void set_fill(const QColor& fill);
    void set_movable_by_background(bool movable) { movable_ = movable; }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void apply_shape();
    void fit_to_views();

    bool shaped_ = false;
    bool shape_dirty_ = false;
    bool following_ = false;
    bool follow_dirty_ = false;
    QRect area_;
    SharedEdges shared_;
    std::vector<ViewPiece*> pieces_;  // owned
    std::vector<QSize> piece_sizes_;
    bool movable_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    QColor fill_;
};

}  // namespace purrl::platform::qt
