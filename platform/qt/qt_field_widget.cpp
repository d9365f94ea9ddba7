/*
 * Keeps a field's text colour in step with its stored colour and the application palette; a new
 * colour and a palette change both go through recolour().
 */
#include <QApplication>

#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {

FieldWidget::FieldWidget() {
    setFont(system_font(13));
    recolour();
}

void FieldWidget::set_point_size(double points) { setFont(system_font(points)); }

void FieldWidget::set_text_color(Color color) {
    color_ = color;
    recolour();
}

void FieldWidget::recolour() {
    // Keeps changeEvent() from starting another recolour while setPalette() runs.
    recolouring_ = true;
    QColor text = to_qcolor(color_, QApplication::palette());
    if (color_.kind == Color::Kind::Label || color_.kind == Color::Kind::SecondaryLabel) {
        // In a field the label colours mean the text colour of the field's own background.
        QColor field_text = QApplication::palette().color(QPalette::Text);
        // The alpha carries the kind's strength over: a secondary label on an opaque palette
        // colour stays at 0.5.
        field_text.setAlphaF(text.alphaF());
        text = field_text;
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Text, text);
    setPalette(colours);
    recolouring_ = false;
}

void FieldWidget::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange && !recolouring_) recolour();
}

}  // namespace purrl::platform::qt
