#pragma once

// The widgets behind the views. Each paints itself the way its AppKit counterpart looks, honours
// the alphas of the views above it, and tells a cut window which pixels it covers. One file each:
// qt_plain_widget.cpp (plain and effect views), qt_image_widget.cpp, qt_label_widget.cpp,
// qt_field_widget.cpp and qt_button_widget.cpp (buttons, checkboxes and the slider).

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_layer_painting.h"
#include "platform/qt/qt_view_look.h"

namespace purrl::platform::qt {

// A plain view: nothing of its own but its layer.
class PlainWidget : public QWidget, public ViewLook {
public:
    PlainWidget();
    QRegion solid_shape() const override;
    // Whether its drawing is kept between paints.
    bool holds_drawing() const { return !drawn_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    virtual QColor material_tint() const { return {}; }
    QRect layer_box() const { return rect().adjusted(margin, margin, -margin, -margin); }

private:
    // What the drawn layer depends on; while it stays the same, a frame only blits the drawing.
    struct Drawn {
        QSize size;
        LayerStyle style;
        QColor tint;
        QColor backdrop;
        bool shaped = false;
        qreal pixel_ratio = 1;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn_for_;
    QImage drawn_;
    ShadowCache shadow_;

protected:
    // The rounded box as a region, kept while box and radius stay: a cut window asks every frame.
    QRegion rounded_shape(double corner_radius) const;

private:
    mutable QRect shape_box_;
    mutable double shape_radius_ = -1;
    mutable QRegion shape_;
};

// An effect view: a material under its layer's colours.
class EffectWidget final : public PlainWidget {
public:
    Material material = Material::UnderWindowBackground;
    QRegion solid_shape() const override;

protected:
    QColor material_tint() const override;
};

class ImageWidget final : public QWidget, public ViewLook {
public:
    ImageWidget();
    void set_picture(std::shared_ptr<const Picture> picture, Size natural_size);
    void set_scaling(ImageScaling scaling);
    QRegion solid_shape() const override;
    bool shows_pixels() const override { return picture_ && !target().isEmpty(); }
    QRect drawn_box() const override { return target(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The picture at one size. The copies remember their picture, so that a view whose pictures
    // take turns (a walk cycle) keeps the copies of each.
    struct Scaled {
        std::shared_ptr<const Picture> picture;
        QImage image;
    };
    // For a cut window: the picture at one size, each pixel shown or not, and the pixels shown.
    struct Solid {
        std::shared_ptr<const Picture> picture;
        QImage image;
        QRegion shape;
    };

    QRect target() const;
    const Solid& scaled_solid() const;
    const QImage& scaled() const;

    std::shared_ptr<const Picture> picture_;
    Size natural_size_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
    // Scaled once per picture and frame size. A walking cat cycles through a handful of sizes, so the
    // recent ones are kept; drawing an image scaled on the fly costs far more per frame.
    mutable std::vector<Scaled> scaled_;
    // The picture at nearly its own size, redrawn in each frame that needs it.
    mutable QImage nearest_;
    mutable std::vector<Solid> solid_;
};

// A label: the system font, one or more centred lines; a line too wide for the frame shrinks the
// font rather than lose its ends.
class LabelWidget final : public QLabel, public ViewLook {
public:
    LabelWidget();
    void set_point_size(double points);
    void set_text_color(Color color);
    void set_plain_text(const QString& text);
    void set_text_alignment(Qt::Alignment alignment);
    // Whether its drawn text is kept between paints.
    bool holds_drawing() const { return !drawn_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    void recolour();
    const QImage& drawn_text();

    // The text drawn once; frames that only move or fade the label blit it.
    QImage drawn_;
    bool drawn_stale_ = true;
    double points_ = 13;
    Color color_ = Color::label();
    bool recolouring_ = false;
};

class FieldWidget final : public QLineEdit, public ViewLook {
public:
    FieldWidget();
    void set_point_size(double points);
    void set_text_color(Color color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();
    Color color_ = Color::label();
    bool recolouring_ = false;
};

// A push button (bezel, or flat showing its layer) or a checkbox.
class ButtonWidget final : public QAbstractButton, public ViewLook {
public:
    ButtonWidget();
    void set_type(ButtonType type);
    void set_bordered(bool bordered);
    QSize sizeHint() const override;
    QRegion solid_shape() const override { return QRegion(rect()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    ButtonType type_ = ButtonType::MomentaryPushIn;
    bool bordered_ = true;
    bool focused_by_keyboard_ = false;
};

class SliderWidget final : public QSlider, public ViewLook {
public:
    SliderWidget();
    QRegion solid_shape() const override { return QRegion(rect()); }
};

}  // namespace purrl::platform::qt
