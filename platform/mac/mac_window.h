#pragma once

// Windows. A borderless one is the cat's overlay: a non-activating NSPanel that never becomes key,
// so showing it never brings the program forward. A titled one is the settings window; its close
// button only takes it off the screen (it is not released on closing: its C++ object owns it).
// Dropping the last reference closes the window for good.

#import <AppKit/AppKit.h>

#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacWindow final : public Window {
public:
    MacWindow(Rect content_rect, WindowStyle style);
    ~MacWindow() override;
    MacWindow(const MacWindow&) = delete;
    MacWindow& operator=(const MacWindow&) = delete;

    void set_title(const std::string& title) override { [window_.get() setTitle:ns_string(title)]; }
    void set_opaque(bool opaque) override { [window_.get() setOpaque:opaque ? YES : NO]; }
    void set_background_color(Color color) override { [window_.get() setBackgroundColor:ns_color(color)]; }
    void set_has_shadow(bool shadow) override { [window_.get() setHasShadow:shadow ? YES : NO]; }
    void set_titlebar_appears_transparent(bool transparent) override;
    void set_title_hidden(bool hidden) override;
    void set_movable_by_window_background(bool movable) override;
    void set_level(WindowLevel level) override;
    void set_collection_behavior(CollectionBehavior behavior) override;
    void set_hides_on_deactivate(bool hides) override { [window_.get() setHidesOnDeactivate:hides ? YES : NO]; }
    void set_ignores_mouse_events(bool ignores) override { [window_.get() setIgnoresMouseEvents:ignores ? YES : NO]; }
    void set_content_view(ViewRef view) override;
    ViewRef content_view() const override { return content_; }
    void center() override { [window_.get() center]; }
    void make_key_and_order_front() override { [window_.get() makeKeyAndOrderFront:nil]; }
    void order_front_regardless() override { [window_.get() orderFrontRegardless]; }
    void order_out() override { [window_.get() orderOut:nil]; }
    bool is_visible() const override { return [window_.get() isVisible]; }
    Rect frame() const override { return from_ns_rect([window_.get() frame]); }

private:
    Retained<NSWindow> window_;
    ViewRef content_;
};

}  // namespace purrl::platform::mac
