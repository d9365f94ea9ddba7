/*
 * Places views that keep AppKit frames onto Qt widgets, and passes user input on to the program's
 * actions. QtView holds the frame and the tree of subviews, and place() turns them into widget
 * geometry when a frame, parent or margin changes. Moves, alpha, hiding and layer changes are
 * reported through note_shape_changed(), so that a window cut to its views can follow. Text
 * fields, buttons and sliders connect Qt signals to deliver() and break those connections in their
 * destructors, since the widget may outlive the view.
 */
#include "platform/qt/qt_views.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "platform/process/callback_guard.h"
#include "platform/qt/qt_dispose.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image.h"

namespace purrl::platform::qt {
namespace {

// The slider's steps: fine enough that a drag feels continuous over any range.
constexpr int SLIDER_STEPS = 10000;

Qt::Alignment to_qt_alignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case TextAlignment::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case TextAlignment::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// ---------------------------------------------------------------- every view

QtView::QtView(QWidget* widget, ViewLook* look, Rect frame) : widget_(widget), look_(look), frame_(frame) {
    // Only the size is used: without a container there is no position to work out yet, so the
    // frame's own height stands in for the container's.
    widget_->resize(to_qt_child(frame_, frame_.size.height).size());
}

QtView::~QtView() {
    // Subviews that live on elsewhere keep their widgets; the rest go with their views.
    for (const auto& subview : subviews_) {
        // Clears the subview's pointer to this parent and takes its widget out, as Qt deletes
        // child widgets along with their parent.
        subview->detach();
    }
    dispose(widget_.data());
}

void QtView::detach() {
    parent_view_ = nullptr;
    window_height_ = 0;
    if (widget_ && widget_->parentWidget()) {
        // Reported before the widget leaves, while its window can still be found through it.
        note_shape_changed(widget_);
        widget_->setParent(nullptr);
    }
}

void QtView::add_subview(ViewRef subview) {
    auto child = std::dynamic_pointer_cast<QtView>(subview);
    // A null or foreign view, the view itself, or a missing widget on either side changes nothing.
    if (!child || child.get() == this || !widget_ || !child->widget_) return;
    // A view sits in one list at a time. Adding it again to the same parent moves it to the end,
    // and the local reference keeps it alive between the lists.
    if (QtView* old_parent = child->parent_view_) {
        auto& siblings = old_parent->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->detach();
    subviews_.push_back(child);
    // Set before place(), which reads the parent's height and margin. Qt hides a widget when its
    // parent changes, so show_if_attached() has to follow.
    child->parent_view_ = this;
    child->widget_->setParent(widget_);
    child->place();
    child->show_if_attached();
    note_shape_changed(widget_);
}

void QtView::attach_to_window(QWidget* host, double height, int hidden_top, bool square) {
    // Comes first because it also resets the window height stored next.
    detach();
    window_height_ = height;
    window_hidden_top_ = hidden_top;
    square_ = square;
    if (square_) look_->layer.corner_radius = 0;
    widget_->setParent(host);
    place();
    show_if_attached();
}

void QtView::show_if_attached() {
    // A widget without a parent would show as a window of its own.
    if (widget_ && widget_->parentWidget()) widget_->setVisible(!hidden_);
}

double QtView::container_height() const { return parent_view_ ? parent_view_->frame_.size.height : window_height_; }

int QtView::container_margin() const { return parent_view_ ? parent_view_->look_->margin : 0; }

// Finds the widget's box in its container. If to_qt_child() gives (10, 150) sized 100 by 30, a
// margin of 8 on this view makes it (2, 142) sized 116 by 46.
void QtView::place() {
    if (!widget_) return;
    QRect box = to_qt_child(frame_, container_height());
    // A parent's widget begins at its shadow room, so children are shifted in by that margin. The
    // hidden top lifts only a window's content view.
    box.translate(container_margin(), container_margin() - (parent_view_ ? 0 : window_hidden_top_));
    box.adjust(-look_->margin, -look_->margin, look_->margin, look_->margin);
    // An unchanged box is skipped, so placing again costs no shape update.
    if (box != widget_->geometry()) {
        widget_->setGeometry(box);
        note_shape_changed(widget_);
    }
}

void QtView::place_subviews() {
    for (const auto& subview : subviews_) subview->place();
}

void QtView::set_frame(Rect frame) {
    // Compared before the old frame is overwritten.
    const bool height_changed = frame.size.height != frame_.size.height;
    frame_ = frame;
    place();
    // Subviews keep their distance from the bottom edge, so a new height moves them in Qt's terms.
    if (height_changed) place_subviews();
}

void QtView::set_frame_origin(Point origin) {
    // Subviews are placed relative to this widget and move along with it.
    frame_.origin = origin;
    place();
}

void QtView::set_alpha_value(double alpha) {
    // Clamped before the comparison, so 1.5 on an opaque view counts as no change.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == look_->alpha) return;
    look_->alpha = alpha;
    if (!widget_) return;
    widget_->update();
    note_shape_changed(widget_);
}

void QtView::set_needs_display() {
    if (widget_) widget_->update();
}

void QtView::set_hidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // Without a parent only the flag changes; it takes effect once the view is attached.
    show_if_attached();
    note_shape_changed(widget_);
}

void QtView::set_wants_layer(bool wants) {
    look_->wants_layer = wants;
    if (widget_) widget_->update();
}

void QtView::set_layer_style(const LayerStyle& style) {
    look_->layer = style;
    if (square_) look_->layer.corner_radius = 0;
    // Only plain and effect views paint a shadow, and they need room around the frame for it.
    const int margin = dynamic_cast<PlainWidget*>(widget_.data()) ? shadow_margin(style) : 0;
    // A new margin grows the widget around an unmoved frame. Going from 0 to 8 moves its corner 8
    // up and left, so the subviews must move 8 down and right inside it to stay where they were.
    if (margin != look_->margin) {
        look_->margin = margin;
        place();
        place_subviews();
    }
    if (widget_) {
        widget_->update();
        note_shape_changed(widget_);
    }
}

// ---------------------------------------------------------------- plain, effect and image views

void QtEffectView::set_material(Material material) {
    effect_->material = material;
    effect_->update();
}

void QtImageView::set_image(ImageRef image) {
    // Held by the view first, so the pointer below refers to an image that stays alive. A null or
    // foreign image clears the picture.
    image_ = std::move(image);
    const auto* picture = dynamic_cast<const QtImage*>(image_.get());
    image_widget_->set_picture(picture ? picture->picture() : nullptr, picture ? picture->size() : Size{});
}

void QtImageView::set_image_scaling(ImageScaling scaling) { image_widget_->set_scaling(scaling); }

// ---------------------------------------------------------------- text

std::shared_ptr<QtTextField> QtTextField::label(const std::string& text) {
    auto* widget = new LabelWidget;
    widget->set_plain_text(QString::fromStdString(text));
    // A new label is just big enough for its text, as on the Mac.
    const QSize fitting = widget->sizeHint();
    // The private constructor rules out std::make_shared. The one widget is passed as label, as
    // QWidget and as ViewLook.
    return std::shared_ptr<QtTextField>(
        new QtTextField(widget, nullptr, widget, widget, make_rect(0, 0, fitting.width(), fitting.height())));
}

std::shared_ptr<QtTextField> QtTextField::field(Rect frame) {
    auto* widget = new FieldWidget;
    return std::shared_ptr<QtTextField>(new QtTextField(nullptr, widget, widget, widget, frame));
}

// Both factories pass either a label or a field and null for the other, so each setter acts on the
// one that is there.
QtTextField::QtTextField(LabelWidget* label, FieldWidget* field, QWidget* widget, ViewLook* look, Rect frame)
    : QtView(widget, look, frame), label_(label), field_(field) {
    if (field_) {
        // Return makes a QLineEdit send both returnPressed and editingFinished. The two handlers
        // test the flag in opposite ways, so one press fires the action once.
        connections_.push_back(QObject::connect(field_, &QLineEdit::returnPressed, field_, [this] {
            if (!sends_on_end_editing_) fire();
        }));
        // Ends on Return as well as when the focus leaves.
        connections_.push_back(QObject::connect(field_, &QLineEdit::editingFinished, field_, [this] {
            if (sends_on_end_editing_) fire();
        }));
    }
}

QtTextField::~QtTextField() {
    // The widget outlives this part of the view by a moment; it must not call back into it.
    for (const auto& connection : connections_) QObject::disconnect(connection);
}

void QtTextField::fire() {
    // Runs a copy, since the callback may set another action or drop this view.
    const Action action = action_;
    deliver(action);
}

void QtTextField::set_font_size(double points) {
    if (label_) label_->set_point_size(points);
    if (field_) field_->set_point_size(points);
}

void QtTextField::set_text_color(Color color) {
    if (label_) label_->set_text_color(color);
    if (field_) field_->set_text_color(color);
}

void QtTextField::set_alignment(TextAlignment alignment) {
    if (label_) label_->set_text_alignment(to_qt_alignment(alignment));
    if (field_) field_->setAlignment(to_qt_alignment(alignment));
}

// Neither signal connected above comes from setText(), so a value set by the program does not fire
// the action.
void QtTextField::set_string_value(const std::string& text) {
    if (label_) label_->set_plain_text(QString::fromStdString(text));
    if (field_) field_->setText(QString::fromStdString(text));
}

std::string QtTextField::string_value() const {
    if (label_) return label_->text().toStdString();
    if (field_) return field_->text().toStdString();
    return {};
}

void QtTextField::set_selectable(bool selectable) {
    // An editable field ignores this.
    if (!label_) return;
    label_->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                               : Qt::NoTextInteraction);
}

void QtTextField::set_tool_tip(const std::string& tip) {
    if (QWidget* w = widget()) w->setToolTip(QString::fromStdString(tip));
}

// ---------------------------------------------------------------- buttons

QtButton::QtButton(ButtonWidget* widget, Rect frame) : QtView(widget, widget, frame), button_(widget) {
    // clicked() comes after a checkbox has changed its state, and never from setChecked().
    clicked_ = QObject::connect(button_, &QAbstractButton::clicked, button_, [this] {
        // Copied for the same reason as in QtTextField::fire().
        const Action action = action_;
        deliver(action);
    });
}

QtButton::~QtButton() { QObject::disconnect(clicked_); }

void QtButton::set_title(const std::string& title) {
    // A title is text, not a mnemonic.
    button_->setText(QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    button_->update();
}

std::string QtButton::title() const {
    // Undoes the doubling done by set_title(): "Cut && Paste" on the widget reads back as "Cut &
    // Paste".
    return button_->text().replace(QLatin1String("&&"), QLatin1String("&")).toStdString();
}

void QtButton::set_bordered(bool bordered) { button_->set_bordered(bordered); }

void QtButton::set_button_type(ButtonType type) { button_->set_type(type); }

ControlState QtButton::state() const { return button_->isChecked() ? ControlState::On : ControlState::Off; }

void QtButton::set_state(ControlState state) {
    // setChecked() would otherwise send toggled(); the repaint is then asked for directly.
    const QSignalBlocker quiet(button_);
    button_->setChecked(state == ControlState::On);
    button_->update();
}

// ---------------------------------------------------------------- slider

QtSlider::QtSlider(SliderWidget* widget, Rect frame) : QtView(widget, widget, frame), slider_(widget) {
    slider_->setRange(0, SLIDER_STEPS);
    // Until set_continuous() turns tracking on, a drag sends its value only on release.
    slider_->setTracking(false);
    moved_ = QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int position) {
        // In a range of 10 to 50, position 2500 gives 10 + 40 * 2500 / 10000 = 20. Stored before
        // the action runs, so double_value() is current inside it.
        value_ = min_ + (max_ - min_) * position / SLIDER_STEPS;
        const Action action = action_;
        deliver(action);
    });
    // A tracking slider has sent every value on the way; the end of the drag is news of its own.
    released_ = QObject::connect(slider_, &QSlider::sliderReleased, slider_, [this] {
        if (!slider_->hasTracking()) return;  // the release sent the value itself
        const Action action = action_;
        deliver(action);
    });
}

QtSlider::~QtSlider() {
    // The handlers' context is the slider widget, not this view, so the view's end would not cut
    // them off by itself.
    QObject::disconnect(moved_);
    QObject::disconnect(released_);
}

// Moves the knob to the stored value: 1 in a range of 0 to 4 lands on step 2500. An empty or
// reversed range puts it at step 0.
void QtSlider::show_value() {
    const double span = max_ - min_;
    const double fraction = span > 0 ? (value_ - min_) / span : 0.0;
    // Without this, valueChanged would run the action and overwrite the exact value with one
    // rounded to a step.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * SLIDER_STEPS)));
}

void QtSlider::set_min_value(double value) {
    min_ = value;
    // Only the new bound is applied, so the range may be set in two calls: a minimum of 5 while
    // the maximum is still 1 makes the value 5, and a maximum of 10 then leaves it there.
    value_ = std::max(value_, min_);
    show_value();
}

void QtSlider::set_max_value(double value) {
    max_ = value;
    value_ = std::min(value_, max_);
    show_value();
}

void QtSlider::set_double_value(double value) {
    // std::clamp needs ordered bounds; while the range is reversed the value is kept as given.
    value_ = max_ >= min_ ? std::clamp(value, min_, max_) : value;
    show_value();
}

double QtSlider::double_value() const { return value_; }

void QtSlider::set_continuous(bool continuous) { slider_->setTracking(continuous); }

bool QtSlider::is_held() const { return slider_->isSliderDown(); }

}  // namespace purrl::platform::qt
