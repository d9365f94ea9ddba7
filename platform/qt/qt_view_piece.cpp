/*
 * Mirrors one view in a top-level window of its own by rendering the view's widget at each paint.
 */
#include "platform/qt/qt_view_piece.h"

#include <QPainter>

namespace purrl::platform::qt {

ViewPiece::ViewPiece() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                   Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ViewPiece::show_view(QWidget* view, QPoint view_origin, const QRect& native) {
    view_ = view;
    // A view at (100, 50) shown in a window at (90, 40) is drawn from (10, 10).
    view_offset_ = view_origin - native.topLeft();
    if (native != geometry()) setGeometry(native);
    // Needed even when the geometry is unchanged, as the view's content may differ.
    update();
    // Raised only when it appears, so later calls do not restack it.
    if (!isVisible()) {
        show();
        raise();
    }
}

void ViewPiece::paintEvent(QPaintEvent*) {
    if (!view_) return;
    QPainter painter(this);
    // The view paints as it would in its own window, clear where it draws nothing.
    view_->render(&painter, view_offset_, QRegion(), QWidget::DrawChildren);
}

}  // namespace purrl::platform::qt
