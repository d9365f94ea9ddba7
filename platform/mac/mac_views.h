#pragma once

// Views and controls. Each C++ view keeps its NSView; a parent keeps its subviews' C++ objects
// as well as AppKit's own reference to their NSViews, because a control's C++ object holds the
// target of its action, which AppKit does not keep.

#import <AppKit/AppKit.h>

#include <vector>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacView : public virtual View {
public:
    explicit MacView(Retained<NSView> view) : view_(std::move(view)) {}
    NSView* ns_view() const { return view_.get(); }

    void add_subview(ViewRef subview) override;
    void set_frame(Rect frame) override { [view_.get() setFrame:ns_rect(frame)]; }
    Rect frame() const override { return from_ns_rect([view_.get() frame]); }
    void set_frame_origin(Point origin) override { [view_.get() setFrameOrigin:NSMakePoint(origin.x, origin.y)]; }
    void set_alpha_value(double alpha) override { [view_.get() setAlphaValue:alpha]; }
    void set_needs_display() override { [view_.get() setNeedsDisplay:YES]; }
    void set_hidden(bool hidden) override { [view_.get() setHidden:hidden ? YES : NO]; }
    bool is_hidden() const override { return [view_.get() isHidden]; }
    void set_wants_layer(bool wants) override { [view_.get() setWantsLayer:wants ? YES : NO]; }
    void set_layer_style(const LayerStyle& style) override;

protected:
    // The target of a control's action, kept here because the control does not keep it.
    void set_control_action(NSControl* control, Action action);

private:
    Retained<NSView> view_;
    std::vector<ViewRef> subviews_;
    Retained<PurrlAction> action_;
};

class MacPlainView final : public MacView {
public:
    explicit MacPlainView(Rect frame);
};

class MacEffectView final : public MacView, public EffectView {
public:
    explicit MacEffectView(Rect frame);
    void set_material(Material material) override;
    void set_blending_mode(BlendingMode mode) override;
    void set_state(EffectState state) override;

private:
    NSVisualEffectView* effect() const { return (NSVisualEffectView*)ns_view(); }
};

class MacImageView final : public MacView, public ImageView {
public:
    explicit MacImageView(Rect frame);
    void set_image(ImageRef image) override;
    void set_image_scaling(ImageScaling scaling) override;

private:
    NSImageView* image_view() const { return (NSImageView*)ns_view(); }
    ImageRef image_;
};

class MacTextField final : public MacView, public TextField {
public:
    static std::shared_ptr<MacTextField> label(const std::string& text);
    static std::shared_ptr<MacTextField> field(Rect frame);

    void set_font_size(double points) override;
    void set_text_color(Color color) override;
    void set_alignment(TextAlignment alignment) override;
    void set_string_value(const std::string& text) override;
    std::string string_value() const override;
    void set_selectable(bool selectable) override;
    void set_tool_tip(const std::string& tip) override;
    void set_sends_action_on_end_editing(bool sends) override;
    void set_action(Action action) override { set_control_action(text_field(), std::move(action)); }

    explicit MacTextField(Retained<NSView> field) : MacView(std::move(field)) {}

private:
    NSTextField* text_field() const { return (NSTextField*)ns_view(); }
};

class MacButton final : public MacView, public Button {
public:
    explicit MacButton(Rect frame);
    void set_title(const std::string& title) override;
    std::string title() const override;
    void set_bordered(bool bordered) override;
    void set_button_type(ButtonType type) override;
    ControlState state() const override;
    void set_state(ControlState state) override;
    void set_action(Action action) override { set_control_action(button(), std::move(action)); }

private:
    NSButton* button() const { return (NSButton*)ns_view(); }
};

class MacSlider final : public MacView, public Slider {
public:
    explicit MacSlider(Rect frame);
    void set_min_value(double value) override { [slider() setMinValue:value]; }
    void set_max_value(double value) override { [slider() setMaxValue:value]; }
    void set_double_value(double value) override { [slider() setDoubleValue:value]; }
    double double_value() const override { return [slider() doubleValue]; }
    void set_continuous(bool continuous) override { [slider() setContinuous:continuous ? YES : NO]; }
    // A continuous slider acts while the mouse drags it and once more at the mouse-up.
    bool is_held() const override { return [[NSApp currentEvent] type] == NSEventTypeLeftMouseDragged; }
    void set_action(Action action) override { set_control_action(slider(), std::move(action)); }

private:
    NSSlider* slider() const { return (NSSlider*)ns_view(); }
};

// The NSView behind a view of this desktop; nil for any other kind of view.
NSView* ns_view_of(const ViewRef& view);

}  // namespace purrl::platform::mac
