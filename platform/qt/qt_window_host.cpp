#include "platform/qt/qt_window_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace purrl::platform::qt {

WindowHost::WindowHost() = default;

void WindowHost::shape_changed() {
    if (shaped_) shape_dirty_ = true;
}

void WindowHost::set_shaped(bool shaped) {
    if (shaped) {
        shaped_ = true;
        apply_shape();
        update();
    } else if (shaped_) {
        shaped_ = false;
        shape_dirty_ = false;
        clearMask();
        update();
    }
}

void WindowHost::apply_shape() {
    shape_dirty_ = false;
    QRegion shape;
    const auto widgets = findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        const auto* look = dynamic_cast<const ViewLook*>(widget);
        if (!look || !widget->isVisibleTo(this) || effective_opacity(widget) <= 0) continue;
        const QRegion covered = look->solid_shape();
        if (!covered.isEmpty()) shape += covered.translated(widget->mapTo(this, QPoint(0, 0)));
    }
    shape &= rect();
    // An empty mask would mean no mask at all; a pixel outside the window hides all of it.
    if (shape.isEmpty()) shape = QRegion(-2, -2, 1, 1);
    setMask(shape);
}

bool WindowHost::event(QEvent* event) {
    // Qt paints and flushes the window on this event: the cut must be current by then.
    if (event->type() == QEvent::UpdateRequest && shaped_ && shape_dirty_) apply_shape();
    return QWidget::event(event);
}

void WindowHost::set_fill(const QColor& fill) {
    fill_ = fill;
    update();
}

void WindowHost::paintEvent(QPaintEvent*) {
    if (!fill_.isValid() || fill_.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
}

void WindowHost::mousePressEvent(QMouseEvent* event) {
    if (!movable_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves it best; without one, follow the pointer ourselves.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void WindowHost::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - drag_offset_);
    event->accept();
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    event->accept();
}

}  // namespace purrl::platform::qt
