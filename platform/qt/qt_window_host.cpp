#include "platform/qt/qt_window_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

namespace purrl::platform::qt {
namespace {

// Sizes of a following window go up in these steps, so a cat that squashes and stretches in every
// frame does not make a new native buffer in every frame.
constexpr int SIZE_STEP = 32;

int step_up(int length) { return (length + SIZE_STEP - 1) / SIZE_STEP * SIZE_STEP; }

}  // namespace

WindowHost::WindowHost() = default;

void WindowHost::shape_changed() {
    if (shaped_) shape_dirty_ = true;
    if (following_) {
        follow_dirty_ = true;
        // A view may have moved where the native window does not reach: no repaint would come.
        update();
    }
}

void WindowHost::follow_views_within(const QRect& area) {
    following_ = true;
    area_ = area;
    kept_size_ = QSize();
    fit_to_views();
}

void WindowHost::adopt_content(QWidget* content) {
    if (following_ && content) content->move(content->pos() - offset_);
    shape_changed();
}

QRect WindowHost::covered_box() const {
    // Every view that paints something counts with its whole frame and margin (its shadow).
    QRect box;
    const auto widgets = findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        const auto* look = dynamic_cast<const ViewLook*>(widget);
        if (!look || !widget->isVisibleTo(this) || effective_opacity(widget) <= 0) continue;
        if (look->solid_shape().isEmpty()) continue;
        box |= QRect(widget->mapTo(this, QPoint(0, 0)) + offset_, widget->size());
    }
    return box & QRect(QPoint(0, 0), area_.size());
}

void WindowHost::fit_to_views() {
    follow_dirty_ = false;
    const QRect covered = covered_box();
    QPoint offset = offset_;
    QRect native;
    if (covered.isEmpty()) {
        // Nothing to show: one clear pixel just below the area, off the screen it belongs to.
        native = QRect(area_.left(), area_.bottom() + 1, 1, 1);
    } else {
        const QSize size =
            kept_size_.expandedTo(QSize(step_up(covered.width()), step_up(covered.height()))).boundedTo(area_.size());
        kept_size_ = size;
        // The views in the middle, the spare room around them, all inside the area.
        offset =
            QPoint(std::clamp(covered.x() - (size.width() - covered.width()) / 2, 0, area_.width() - size.width()),
                   std::clamp(covered.y() - (size.height() - covered.height()) / 2, 0, area_.height() - size.height()));
        native = QRect(area_.topLeft() + offset, size);
    }
    if (offset != offset_) {
        const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) child->move(child->pos() + offset_ - offset);
        offset_ = offset;
        if (shaped_) shape_dirty_ = true;
    }
    if (native != geometry()) setGeometry(native);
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
    if (event->type() == QEvent::UpdateRequest) {
        if (following_ && follow_dirty_) fit_to_views();
        if (shaped_ && shape_dirty_) apply_shape();
    }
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
