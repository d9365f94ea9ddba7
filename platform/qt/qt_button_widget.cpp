/*
 * Paints a button in one of three looks: a switch drawn as the style's check box, a bordered push
 * button, or a borderless pill built from a layer, text and a focus ring. The setters and the
 * enter and leave events only change state and ask for a repaint; paintEvent() then reads type,
 * border, press, hover and focus afresh and picks the look.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {

ButtonWidget::ButtonWidget() {
    setFont(system_font(13));
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button, but a click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ButtonWidget::set_type(ButtonType type) {
    type_ = type;
    setCheckable(type == ButtonType::Switch);
    update();
}

void ButtonWidget::set_bordered(bool bordered) {
    bordered_ = bordered;
    update();
}

QSize ButtonWidget::sizeHint() const {
    const QFontMetrics metrics(font());
    // 12 pixels each side and 5 above and below: text 60 wide and 16 high asks for 84 by 26.
    return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
}

void ButtonWidget::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void ButtonWidget::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void ButtonWidget::focusInEvent(QFocusEvent* event) {
    // The ring is for someone tabbing through the window, not for the focus a new window hands out.
    const Qt::FocusReason reason = event->reason();
    // Kept until focus next comes in, so painting also checks hasFocus().
    focused_by_keyboard_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ButtonWidget::paintEvent(QPaintEvent*) {
    const double opacity = effective_opacity(this);
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setOpacity(opacity);

    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.rect = rect();
    if (isDown()) option.state |= QStyle::State_Sunken;

    // Tested before bordered_, so a switch keeps its check box whatever the border setting.
    if (type_ == ButtonType::Switch) {
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
        return;
    }
    if (bordered_) {
        if (!isDown()) option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        return;
    }

    // Borderless: the layer is the whole look, lit a little under the pointer and when pressed.
    if (wants_layer) {
        LayerPaint layer_paint{.box = rect(), .style = layer, .tint = {}, .shaped = is_shaped(this), .opacity = 1.0};
        // Pressed wins over hovered, as the pointer is usually still over a button held down.
        if (isDown()) {
            layer_paint.tint = QColor(0, 0, 0, 22);
        } else if (underMouse()) {
            layer_paint.tint = QColor(255, 255, 255, 90);
        }
        // White on a light window hardly shows: a faint dark edge keeps the pill's outline.
        if (palette().color(QPalette::Window).lightness() > 160) {
            LayerStyle edge;
            edge.corner_radius = layer.corner_radius;
            edge.border_width = 1;
            edge.border_color = Color::black(0.09);
            paint_layer(painter,
                        {.box = rect(), .style = edge, .tint = {}, .shaped = layer_paint.shaped, .opacity = 1.0},
                        palette(), nullptr);
            // The fill moves in by the edge's one pixel, and its radius shrinks by as much to keep
            // the two curves parallel: 10 becomes 9, and 0 stays 0.
            layer_paint.box = rect().adjusted(1, 1, -1, -1);
            layer_paint.style.corner_radius = std::max(0.0, layer.corner_radius - 1);
        }
        paint_layer(painter, layer_paint, palette(), nullptr);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus() && focused_by_keyboard_) {
        // A ring that follows the pill, where the style's focus frame would be square.
        const double radius = std::min(wants_layer ? layer.corner_radius : 4.0, height() / 2.0);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen, so the whole stroke stays inside the widget. The radius
        // is capped at half the height: a layer radius of 20 on a button 24 high gives 12, drawn
        // as 11.25 after the inset.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
    }
}

// ---------------------------------------------------------------- slider

SliderWidget::SliderWidget() : QSlider(Qt::Horizontal) {}

}  // namespace purrl::platform::qt
