/*
 * Draws a text label through a cached image, so that it can be faded as one picture and repainted
 * without laying out the text again. Setters and change events record the new state and mark the
 * image stale; the next paint rebuilds it if it is stale or the widget's size or pixel ratio has
 * changed. The font is refitted whenever the text, the asked size or the width changes, and the
 * text colour is resolved again when the application's palette changes.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_widget_drawing.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {
namespace {

// Fonts at or below this share of the asked size get too small to read; they may clip instead.
constexpr double SMALLEST_FIT = 0.7;

double widest_line(const QFontMetricsF& metrics, const QString& text) {
    double widest = 0;
    // Each line is measured by itself because they are drawn under one another. Empty text gives
    // one empty line and so a width of 0.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

LabelWidget::LabelWidget() {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFont(system_font(points_));
    recolour();
}

void LabelWidget::set_point_size(double points) {
    points_ = points;
    refit();
}

void LabelWidget::set_text_color(Color color) {
    color_ = color;
    recolour();
}

void LabelWidget::set_plain_text(const QString& text) {
    setText(text);
    drawn_stale_ = true;
    refit();
}

void LabelWidget::set_text_alignment(Qt::Alignment alignment) {
    setAlignment(alignment);
    drawn_stale_ = true;
    update();
}

void LabelWidget::refit() {
    // Starts from the asked size, not the current font, so a label that grows wider gets its
    // larger text back.
    QFont font = system_font(points_);
    const double room = contentsRect().width();
    const double wanted = widest_line(QFontMetricsF(font), text());
    if (room > 0 && wanted > room) {
        // At 13 points with room 100 and wanted 150, fitted is 8, but the lower limit is ceil(9.1)
        // = 10, so the text is set at 10 and may clip.
        const double fitted = std::floor(points_ * room / wanted);
        font = system_font(std::max(fitted, std::ceil(points_ * SMALLEST_FIT)));
    }
    if (font != this->font()) setFont(font);
    drawn_stale_ = true;
}

void LabelWidget::recolour() {
    // setPalette sends change events back into changeEvent; the flag keeps those from starting
    // another recolour.
    recolouring_ = true;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, to_qcolor(color_, QApplication::palette()));
    setPalette(colours);
    recolouring_ = false;
    drawn_stale_ = true;
}

void LabelWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void LabelWidget::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    drawn_stale_ = true;
    // The desktop's colours changed: label colours follow them.
    if (event->type() == QEvent::ApplicationPaletteChange && !recolouring_) recolour();
}

const QImage& LabelWidget::drawn_text() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_stale_ || drawn_.size() != pixels || drawn_.devicePixelRatio() != ratio) {
        // The image is in device pixels while the painter works in widget units: a 100 by 20 label
        // at ratio 1.5 gets 150 by 30 pixels.
        drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter canvas(&drawn_);
        canvas.setFont(font());
        // As QLabel draws plain text.
        style()->drawItemText(&canvas, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(), text(), foregroundRole());
        drawn_stale_ = false;
    }
    return drawn_;
}

void LabelWidget::paintEvent(QPaintEvent* event) {
    const double opacity = effective_opacity(this);
    if (opacity <= 0) return;
    // Selectable text needs QLabel's own painting, with its selection.
    if (textInteractionFlags() != Qt::NoTextInteraction && opacity >= 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    blit(painter, event->region(), QPoint(0, 0), drawn_text());
    // The stale flag goes with the dropped image, so the next paint draws the text afresh.
    if (!keeps_drawings(this)) {
        drawn_ = QImage();
        drawn_stale_ = true;
    }
}

}  // namespace purrl::platform::qt
