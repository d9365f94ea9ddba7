#pragma once

// Views on widgets. A view owns its widget and keeps its AppKit frame; the widget's Qt geometry is
// worked out from that frame and the parent's height, again whenever either changes.

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_widgets.h"

namespace purrl::platform::qt {

class QtView : public virtual View {
public:
    QtView(QWidget* widget, ViewLook* look, Rect frame);
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    void add_subview(ViewRef subview) override;
    void set_frame(Rect frame) override;
    Rect frame() const override { return frame_; }
    void set_frame_origin(Point origin) override;
    void set_alpha_value(double alpha) override;
    void set_needs_display() override;
    void set_hidden(bool hidden) override;
    bool is_hidden() const override { return hidden_; }
    void set_wants_layer(bool wants) override;
    void set_layer_style(const LayerStyle& style) override;

    QWidget* widget() const { return widget_; }
    // Makes this view the content of a window's widget `host`, `height` points tall, its top
    // `hidden_top` points above the window's edge; `square` paints its layer without round corners.
    void attach_to_window(QWidget* host, double height, int hidden_top = 0, bool square = false);
    // Takes the widget out of its parent; it stays with this view, off the screen.
    void detach();

private:
    void place();
    void place_subviews();
    void show_if_attached();
    double container_height() const;
    int container_margin() const;

    QPointer<QWidget> widget_;
    ViewLook* look_;
    Rect frame_;
    bool hidden_ = false;
    QtView* parent_view_ = nullptr;
    double window_height_ = 0;  // when this is a window's content view
    int window_hidden_top_ = 0;
    bool square_ = false;
    std::vector<std::shared_ptr<QtView>> subviews_;
};

class QtPlainView final : public QtView {
public:
    explicit QtPlainView(Rect frame) : QtPlainView(new PlainWidget, frame) {}

private:
    QtPlainView(PlainWidget* widget, Rect frame) : QtView(widget, widget, frame) {}
};

class QtEffectView final : public QtView, public EffectView {
public:
    explicit QtEffectView(Rect frame) : QtEffectView(new EffectWidget, frame) {}
    void set_material(Material material) override;
    void set_blending_mode(BlendingMode) override {}  // behind-window blur does not exist here
    void set_state(EffectState) override {}           // the tint looks the same in every state

private:
    QtEffectView(EffectWidget* widget, Rect frame) : QtView(widget, widget, frame), effect_(widget) {}
    EffectWidget* effect_;
};

class QtImageView final : public QtView, public ImageView {
public:
    explicit QtImageView(Rect frame) : QtImageView(new ImageWidget, frame) {}
    void set_image(ImageRef image) override;
    void set_image_scaling(ImageScaling scaling) override;

private:
    QtImageView(ImageWidget* widget, Rect frame) : QtView(widget, widget, frame), image_widget_(widget) {}
    ImageWidget* image_widget_;
    ImageRef image_;
};

class QtTextField final : public QtView, public TextField {
public:
    // A label (fitted to its text) or an editable field.
    static std::shared_ptr<QtTextField> label(const std::string& text);
    static std::shared_ptr<QtTextField> field(Rect frame);
    ~QtTextField() override;

    void set_font_size(double points) override;
    void set_text_color(Color color) override;
    void set_alignment(TextAlignment alignment) override;
    void set_string_value(const std::string& text) override;
    std::string string_value() const override;
    void set_selectable(bool selectable) override;
    void set_tool_tip(const std::string& tip) override;
    void set_sends_action_on_end_editing(bool sends) override { sends_on_end_editing_ = sends; }
    void set_action(Action action) override { action_ = std::move(action); }

private:
    QtTextField(LabelWidget* label, FieldWidget* field, QWidget* widget, ViewLook* look, Rect frame);
    void fire();

    LabelWidget* label_;
    FieldWidget* field_;
    std::vector<QMetaObject::Connection> connections_;
    bool sends_on_end_editing_ = false;
    Action action_;
};

class QtButton final : public QtView, public Button {
public:
    explicit QtButton(Rect frame) : QtButton(new ButtonWidget, frame) {}
    ~QtButton() override;
    void set_title(const std::string& title) override;
    std::string title() const override;
    void set_bordered(bool bordered) override;
    void set_button_type(ButtonType type) override;
    ControlState state() const override;
    void set_state(ControlState state) override;
    void set_action(Action action) override { action_ = std::move(action); }

private:
    QtButton(ButtonWidget* widget, Rect frame);
    ButtonWidget* button_;
    QMetaObject::Connection clicked_;
    Action action_;
};

class QtSlider final : public QtView, public Slider {
public:
    explicit QtSlider(Rect frame) : QtSlider(new SliderWidget, frame) {}
    ~QtSlider() override;
    void set_min_value(double value) override;
    void set_max_value(double value) override;
    void set_double_value(double value) override;
    double double_value() const override;
    void set_continuous(bool continuous) override;
    bool is_held() const override;
    void set_action(Action action) override { action_ = std::move(action); }

private:
    QtSlider(SliderWidget* widget, Rect frame);
    void show_value();

    SliderWidget* slider_;
    QMetaObject::Connection moved_;
    QMetaObject::Connection released_;
    double min_ = 0;
    double max_ = 1;
    double value_ = 0;
    Action action_;
};

}  // namespace purrl::platform::qt
