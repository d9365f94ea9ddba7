#pragma once

// A native window of its own for one view of another window: it stands where the view is on the
// screen and paints the view (and what lies in it) from the view itself; without one it stays
// clear. Clear, above everything, unmanaged, never focused and never meant for the pointer.

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace purrl::platform::qt {

class ViewPiece final : public QWidget {
public:
    ViewPiece();

    // Shows `view`, whose top-left corner is at `view_origin` (global), in a native window at
    // `native` (global); repainted at once.
    void show_view(QWidget* view, QPoint view_origin, const QRect& native);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> view_;
    QPoint view_offset_;  // the view's top-left corner inside this window
};

}  // namespace purrl::platform::qt
