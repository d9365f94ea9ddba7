#include "platform/mac/mac_views.h"

#import <QuartzCore/QuartzCore.h>

#include "platform/mac/mac_media.h"

namespace purrl::platform::mac {

NSView* ns_view_of(const ViewRef& view) {
    const auto* ours = dynamic_cast<const MacView*>(view.get());
    return ours ? ours->ns_view() : nil;
}

void MacView::add_subview(ViewRef subview) {
    NSView* child = ns_view_of(subview);
    if (child == nil) return;
    [view_.get() addSubview:child];
    subviews_.push_back(std::move(subview));
}

void MacView::set_layer_style(const LayerStyle& style) {
    [view_.get() setWantsLayer:YES];
    CALayer* layer = [view_.get() layer];
    [layer setCornerRadius:style.corner_radius];
    [layer setBackgroundColor:[ns_color(style.background) CGColor]];
    [layer setBorderWidth:style.border_width];
    [layer setBorderColor:[ns_color(style.border_color) CGColor]];
    [layer setShadowOpacity:static_cast<float>(style.shadow_opacity)];
    [layer setShadowRadius:style.shadow_radius];
}

void MacView::set_control_action(NSControl* control, Action action) {
    action_ = Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(action)]);
    [control setTarget:action_.get()];
    [control setAction:@selector(perform:)];
}

MacPlainView::MacPlainView(Rect frame) : MacView(Retained<NSView>::adopt([[NSView alloc] initWithFrame:ns_rect(frame)])) {}

MacEffectView::MacEffectView(Rect frame)
    : MacView(Retained<NSView>::adopt([[NSVisualEffectView alloc] initWithFrame:ns_rect(frame)])) {}

void MacEffectView::set_material(Material material) {
    [effect() setMaterial:material == Material::HUDWindow ? NSVisualEffectMaterialHUDWindow
                                                           : NSVisualEffectMaterialUnderWindowBackground];
}

void MacEffectView::set_blending_mode(BlendingMode mode) {
    [effect() setBlendingMode:mode == BlendingMode::BehindWindow ? NSVisualEffectBlendingModeBehindWindow
                                                                  : NSVisualEffectBlendingModeWithinWindow];
}

void MacEffectView::set_state(EffectState state) {
    [effect() setState:state == EffectState::Active ? NSVisualEffectStateActive : NSVisualEffectStateFollowsWindowActiveState];
}

MacImageView::MacImageView(Rect frame)
    : MacView(Retained<NSView>::adopt([[NSImageView alloc] initWithFrame:ns_rect(frame)])) {}

void MacImageView::set_image(ImageRef image) {
    const auto* ours = dynamic_cast<const MacImage*>(image.get());
    [image_view() setImage:ours ? ours->ns_image() : nil];
    image_ = std::move(image);
}

void MacImageView::set_image_scaling(ImageScaling scaling) {
    [image_view() setImageScaling:scaling == ImageScaling::AxesIndependently ? NSImageScaleAxesIndependently
                                                                              : NSImageScaleProportionallyDown];
}

std::shared_ptr<MacTextField> MacTextField::label(const std::string& text) {
    return std::make_shared<MacTextField>(Retained<NSView>::retain([NSTextField labelWithString:ns_string(text)]));
}

std::shared_ptr<MacTextField> MacTextField::field(Rect frame) {
    return std::make_shared<MacTextField>(Retained<NSView>::adopt([[NSTextField alloc] initWithFrame:ns_rect(frame)]));
}

void MacTextField::set_font_size(double points) { [text_field() setFont:[NSFont systemFontOfSize:points]]; }
void MacTextField::set_text_color(Color color) { [text_field() setTextColor:ns_color(color)]; }

void MacTextField::set_alignment(TextAlignment alignment) {
    NSTextAlignment ns = NSTextAlignmentLeft;
    if (alignment == TextAlignment::Center) ns = NSTextAlignmentCenter;
    if (alignment == TextAlignment::Right) ns = NSTextAlignmentRight;
    [text_field() setAlignment:ns];
}

void MacTextField::set_string_value(const std::string& text) { [text_field() setStringValue:ns_string(text)]; }
std::string MacTextField::string_value() const { return std_string([text_field() stringValue]); }
void MacTextField::set_selectable(bool selectable) { [text_field() setSelectable:selectable ? YES : NO]; }
void MacTextField::set_tool_tip(const std::string& tip) { [text_field() setToolTip:ns_string(tip)]; }

void MacTextField::set_sends_action_on_end_editing(bool sends) {
    NSCell* cell = [text_field() cell];
    [cell setSendsActionOnEndEditing:sends ? YES : NO];
}

MacButton::MacButton(Rect frame) : MacView(Retained<NSView>::adopt([[NSButton alloc] initWithFrame:ns_rect(frame)])) {}

void MacButton::set_title(const std::string& title) { [button() setTitle:ns_string(title)]; }
std::string MacButton::title() const { return std_string([button() title]); }
void MacButton::set_bordered(bool bordered) { [button() setBordered:bordered ? YES : NO]; }

void MacButton::set_button_type(ButtonType type) {
    [button() setButtonType:type == ButtonType::Switch ? NSButtonTypeSwitch : NSButtonTypeMomentaryPushIn];
}

ControlState MacButton::state() const {
    return [button() state] == NSControlStateValueOn ? ControlState::On : ControlState::Off;
}

void MacButton::set_state(ControlState state) {
    [button() setState:state == ControlState::On ? NSControlStateValueOn : NSControlStateValueOff];
}

MacSlider::MacSlider(Rect frame) : MacView(Retained<NSView>::adopt([[NSSlider alloc] initWithFrame:ns_rect(frame)])) {}

}  // namespace purrl::platform::mac
