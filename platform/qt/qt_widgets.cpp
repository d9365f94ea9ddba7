#include "platform/qt/qt_widgets.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image_scaling.h"
#include "platform/qt/qt_opaque_region.h"

namespace purrl::platform::qt {
namespace {

// Scaled copies kept per image view: enough for the sizes a jump squashes and stretches the cat to.
constexpr std::size_t SCALED_COPIES = 12;

// Fonts at or below this share of the asked size get too small to read; they may clip instead.
constexpr double SMALLEST_FIT = 0.7;

double widest_line(const QFontMetricsF& metrics, const QString& text) {
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The entry that `fits`, made by `make` when none does; the most recent come first and the oldest
// go when there are too many.
template <class Entry, class Fits, class Make>
const Entry& recent(std::vector<Entry>& entries, Fits fits, Make make) {
    const auto found = std::find_if(entries.begin(), entries.end(), fits);
    if (found != entries.end()) {
        std::rotate(entries.begin(), found, found + 1);
    } else {
        if (entries.size() >= SCALED_COPIES) entries.pop_back();
        entries.insert(entries.begin(), make());
    }
    return entries.front();
}

// Blits a prepared image one dirty rectangle at a time. A clip of several rectangles sends every
// row through Qt's generic path and its thread pool; a single rectangle blends directly.
void blit(QPainter& painter, const QRegion& dirty, const QPoint& at, const QImage& image) {
    for (const QRect& part : dirty) {
        painter.setClipRect(part);
        painter.drawImage(at, image);
    }
}

// Drawings are kept only in a window that takes no input: the overlay, whose views are painted
// again in every frame of a walk. A window the user works in repaints now and then, and its backing
// store already holds the pixels, so a kept copy there is only memory.
bool keeps_drawings(const QWidget* view) {
    return view->window()->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

}  // namespace

// ---------------------------------------------------------------- plain and effect views

PlainWidget::PlainWidget() { setAttribute(Qt::WA_NoSystemBackground); }

void PlainWidget::paintEvent(QPaintEvent* event) {
    const QColor tint = material_tint();
    // A clear layer (the overlay's backdrop, as wide as the screen) has nothing to draw or keep.
    if ((!wants_layer || !layer_shows(layer)) && !tint.isValid()) {
        drawn_ = QImage();
        return;
    }
    const double opacity = effective_opacity(this);
    if (opacity <= 0) return;

    const Drawn wanted{.size = size(),
                       .style = wants_layer ? layer : LayerStyle{},
                       .tint = tint,
                       .backdrop = palette().color(QPalette::Window),
                       .shaped = is_shaped(this),
                       .pixel_ratio = devicePixelRatioF()};
    if (drawn_.isNull() || !(wanted == drawn_for_)) {
        drawn_ = QImage((QSizeF(wanted.size) * wanted.pixel_ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(wanted.pixel_ratio);
        drawn_.fill(Qt::transparent);
        QPainter canvas(&drawn_);
        paint_layer(canvas,
                    {.box = layer_box(), .style = wanted.style, .tint = tint, .shaped = wanted.shaped, .opacity = 1.0},
                    palette(), &shadow_);
        drawn_for_ = wanted;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    blit(painter, event->region(), QPoint(0, 0), drawn_);
    if (!keeps_drawings(this)) drawn_ = QImage();
}

// A hidden view's drawings are only memory: a walk's bubble is gone for minutes, and a closed
// settings window may never come back. They are drawn again, the same, when shown.
void PlainWidget::hideEvent(QHideEvent* event) {
    drawn_ = QImage();
    shadow_.clear();
    QWidget::hideEvent(event);
}

QRegion PlainWidget::solid_shape() const {
    if (!wants_layer || (!layer_fills(layer) && !layer_edges(layer))) return {};
    return rounded_shape(layer.corner_radius);
}

QRegion PlainWidget::rounded_shape(double corner_radius) const {
    const QRect box = layer_box();
    if (box.size() != shape_box_.size() || corner_radius != shape_radius_) {
        shape_ = rounded_region(QRect(QPoint(0, 0), box.size()), corner_radius);
        shape_radius_ = corner_radius;
    }
    shape_box_ = box;
    return shape_.translated(box.topLeft());
}

QRegion EffectWidget::solid_shape() const { return rounded_shape(wants_layer ? layer.corner_radius : 0); }

QColor EffectWidget::material_tint() const {
    // In a window the user reads, the text of the windows behind would show through a frost that
    // nothing blurs: there the materials are opaque. The overlay's bubble stays a frost.
    const bool bare = !keeps_drawings(this) && !window()->property(BLURRED_BEHIND_PROPERTY).toBool();
    switch (material) {
        case Material::HUDWindow:
            // A light frost: the bubble's text is black, and must stay readable over any desktop.
            return QColor(248, 248, 250, bare ? 255 : 214);
        case Material::UnderWindowBackground: {
            QColor window = palette().color(QPalette::Window);
            window.setAlpha(bare ? 255 : 235);
            return window;
        }
    }
    return {};
}

// ---------------------------------------------------------------- image view

ImageWidget::ImageWidget() { setAttribute(Qt::WA_NoSystemBackground); }

void ImageWidget::set_picture(std::shared_ptr<const Picture> picture, Size natural_size) {
    if (picture == picture_ && natural_size.width == natural_size_.width &&
        natural_size.height == natural_size_.height)
        return;
    // The scaled copies stay: each knows its picture, and the last one may come back.
    picture_ = std::move(picture);
    natural_size_ = natural_size;
    update();
    note_shape_changed(this);
}

void ImageWidget::set_scaling(ImageScaling scaling) {
    if (scaling_ == scaling) return;
    scaling_ = scaling;
    scaled_.clear();
    solid_.clear();
    update();
    note_shape_changed(this);
}

QRect ImageWidget::target() const {
    if (!picture_ || scaling_ == ImageScaling::AxesIndependently) return rect();
    // Shrunk to fit with its proportions kept, never enlarged, and centred.
    const double width = natural_size_.width > 0 ? natural_size_.width : picture_->pixels().width();
    const double height = natural_size_.height > 0 ? natural_size_.height : picture_->pixels().height();
    const double scale = std::min({1.0, rect().width() / width, rect().height() / height});
    const QSize size(static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)));
    return QRect(QPoint((rect().width() - size.width()) / 2, (rect().height() - size.height()) / 2), size);
}

const ImageWidget::Solid& ImageWidget::scaled_solid() const {
    const QSize size = target().size();
    return recent(
        solid_, [&](const Solid& copy) { return copy.picture == picture_ && copy.image.size() == size; },
        [&] {
            Solid copy{picture_, {}, {}};
            if (size.isEmpty()) return copy;
            // As Qt's fast scaling would pick the pixels, traced from the picture's own runs.
            const NearestSources sources = fast_scaling_sources(picture_->solid().size(), size);
            copy.image = scale_by_sources(picture_->solid(), sources);
            copy.shape = opaque_region(picture_->solid_runs(), sources);
            return copy;
        });
}

const QImage& ImageWidget::scaled() const {
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(target().size()) * ratio).toSize();
    const QImage& pixels = picture_->pixels();
    if (size == pixels.size() && pixels.devicePixelRatio() == ratio) return pixels;
    // The walking squash: the nearest pixels keep the drawing's edges, and cost less than looking
    // up a copy of each of a walk cycle's pictures at each of the sizes it passes through.
    if (nearly_unscaled(pixels.size(), size)) {
        scale_nearest(pixels, size, nearest_);
        nearest_.setDevicePixelRatio(ratio);
        return nearest_;
    }
    return recent(
               scaled_,
               [&](const Scaled& copy) {
                   return copy.picture == picture_ && copy.image.size() == size && copy.image.devicePixelRatio() == ratio;
               },
               [&] {
                   QImage copy = scale_smoothly(picture_->pixels(), size);
                   copy.setDevicePixelRatio(ratio);
                   return Scaled{picture_, std::move(copy)};
               })
        .image;
}

// The copies of a walk's pictures, and through them the pictures, would otherwise stay until the
// next walk replaces the view, which never shows them again.
void ImageWidget::hideEvent(QHideEvent* event) {
    scaled_.clear();
    solid_.clear();
    nearest_ = QImage();
    QWidget::hideEvent(event);
}

QRegion ImageWidget::solid_shape() const {
    if (!picture_) return {};
    return scaled_solid().shape.translated(target().topLeft());
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    if (!picture_) return;
    const double opacity = effective_opacity(this);
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    if (is_shaped(this)) {
        // The very pixels the window was cut to, so no edge pixel shows unpainted.
        blit(painter, event->region(), target().topLeft(), scaled_solid().image);
    } else {
        blit(painter, event->region(), target().topLeft(), scaled());
    }
}

// ---------------------------------------------------------------- labels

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
    QFont font = system_font(points_);
    const double room = contentsRect().width();
    const double wanted = widest_line(QFontMetricsF(font), text());
    if (room > 0 && wanted > room) {
        const double fitted = std::floor(points_ * room / wanted);
        font = system_font(std::max(fitted, std::ceil(points_ * SMALLEST_FIT)));
    }
    if (font != this->font()) setFont(font);
    drawn_stale_ = true;
}

void LabelWidget::recolour() {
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
    if (!keeps_drawings(this)) {
        drawn_ = QImage();
        drawn_stale_ = true;
    }
}

// ---------------------------------------------------------------- editable field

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
    recolouring_ = true;
    QColor text = to_qcolor(color_, QApplication::palette());
    if (color_.kind == Color::Kind::Label || color_.kind == Color::Kind::SecondaryLabel) {
        // In a field the label colours mean the text colour of the field's own background.
        QColor field_text = QApplication::palette().color(QPalette::Text);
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

// ---------------------------------------------------------------- buttons

ButtonWidget::ButtonWidget() {
    setFont(system_font(13));
    setAttribute(Qt::WA_Hover);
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
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
    }
}

// ---------------------------------------------------------------- slider

SliderWidget::SliderWidget() : QSlider(Qt::Horizontal) {}

}  // namespace purrl::platform::qt
