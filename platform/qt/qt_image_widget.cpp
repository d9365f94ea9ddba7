#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image_scaling.h"
#include "platform/qt/qt_opaque_region.h"
#include "platform/qt/qt_widget_drawing.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {
namespace {

// Scaled copies kept per image view: enough for the sizes a jump squashes and stretches the cat to.
constexpr std::size_t SCALED_COPIES = 12;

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

}  // namespace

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

}  // namespace purrl::platform::qt
