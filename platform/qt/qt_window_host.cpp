#include "platform/qt/qt_window_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/qt/qt_memory.h"
#include "platform/qt/qt_repaint_nudge.h"

namespace purrl::platform::qt {
namespace {

// Pieces change size in these steps, and keep their size while it is less than a step too big, so
// a cat that squashes and stretches in every frame does not make a new native buffer in every frame.
constexpr int SIZE_STEP = 32;

int step_up(int length) { return (length + SIZE_STEP - 1) / SIZE_STEP * SIZE_STEP; }

int fitting_length(int kept, int needed) { return kept >= needed && kept < needed + SIZE_STEP ? kept : step_up(needed); }

// Where a view paints, in the coordinates of its window.
QRect drawn_box(const QWidget* view, const QWidget* window) {
    const auto* look = dynamic_cast<const ViewLook*>(view);
    const QRect own = look ? look->drawn_box() : QRect();
    return (own.isNull() ? view->rect() : own).translated(view->mapTo(window, QPoint(0, 0)));
}

// Whether a widget, or anything in it, paints something now.
bool paints(const QWidget* widget, const QWidget* window) {
    if (!widget->isVisibleTo(window) || effective_opacity(widget) <= 0) return false;
    const auto* look = dynamic_cast<const ViewLook*>(widget);
    if (look && look->shows_pixels()) return true;
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [window](const QWidget* c) { return paints(c, window); });
}

}  // namespace

WindowHost::WindowHost() = default;

WindowHost::~WindowHost() {
    for (ViewPiece* piece : pieces_) delete piece;
}

void WindowHost::shape_changed() {
    if (shaped_) shape_dirty_ = true;
    if (following_) {
        follow_dirty_ = true;
        // The views are painted elsewhere: this window's own repaint is only the signal to follow.
        update();
    }
}

void WindowHost::follow_views_within(const QRect& area, SharedEdges shared) {
    following_ = true;
    area_ = area;
    shared_ = shared;
    follow_dirty_ = true;
    // This window itself waits, one clear pixel, just below the area: off the screen it belongs to.
    setGeometry(area_.left(), area_.bottom() + 1, 1, 1);
}

void WindowHost::fit_to_views() {
    follow_dirty_ = false;
    // Each view of the content view, in order, gets a piece; later ones lie in front.
    std::vector<QWidget*> views;
    const auto contents = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* content : contents) {
        const auto children = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        views.insert(views.end(), children.begin(), children.end());
    }
    const QRect inside(QPoint(0, 0), area_.size());
    bool newly_shown = false;
    for (std::size_t i = 0; i < views.size(); ++i) {
        QWidget* view = views[i];
        const QPoint origin = view->mapTo(this, QPoint(0, 0));
        const QRect shown = drawn_box(view, this) & inside;
        if (i >= pieces_.size()) {
            pieces_.push_back(new ViewPiece);
            piece_sizes_.emplace_back();
        }
        ViewPiece* piece = pieces_[i];
        if (shown.isEmpty() || !paints(view, this)) {
            piece->hide();
            continue;
        }
        QSize& size = piece_sizes_[i];
        size = QSize(fitting_length(size.width(), shown.width()), fitting_length(size.height(), shown.height()));
        // Over what the view draws, and never beyond the area: a piece takes the clicks it covers
        // where the input shape is not honoured, and at the screen's edges only a sliver may show.
        QRect native = QRect(shown.topLeft(), size) & inside;
        // A compositor may show a moved piece's last picture, of its old size, at its new place
        // for a frame: where that would reach another screen, the piece grows leftwards or
        // upwards instead of moving on. So a piece leaving across a seam stays put until gone.
        if (piece->isVisible()) {
            const QSize was = piece->geometry().size();
            if (shared_.right) native.setLeft(std::min(native.left(), inside.width() - was.width()));
            if (shared_.bottom) native.setTop(std::min(native.top(), inside.height() - was.height()));
        }
        newly_shown = newly_shown || !piece->isVisible();
        piece->show_view(view, area_.topLeft() + origin, native.translated(area_.topLeft()));
    }
    for (std::size_t i = views.size(); i < pieces_.size(); ++i) pieces_[i]->hide();
    if (newly_shown) {
        for (ViewPiece* piece : pieces_) {
            if (piece->isVisible()) piece->raise();
        }
        RepaintNudge::after_new_window();
    }
}

void WindowHost::hideEvent(QHideEvent* event) {
    for (ViewPiece* piece : pieces_) piece->hide();
    QWidget::hideEvent(event);
    // A walk or the settings window has ended; what went with it need not stay resident.
    return_freed_memory_soon();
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
