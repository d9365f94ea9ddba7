#pragma once

// Windows: the borderless overlay (above everything, click-through, never focused) and ordinary
// titled windows such as the settings window.

#include <QPointer>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "platform/qt/qt_views.h"
#include "platform/qt/qt_window_host.h"

namespace purrl::platform::qt {

// The window the program last made key, for bringing the program forward.
using KeyWindow = std::shared_ptr<QPointer<QWidget>>;

class QtWindow final : public Window {
public:
    QtWindow(Rect content_rect, WindowStyle style, KeyWindow key_window);
    ~QtWindow() override;
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    void set_title(const std::string& title) override;
    void set_opaque(bool opaque) override;
    void set_background_color(Color color) override;
    void set_has_shadow(bool) override {}                    // the window manager's call
    void set_titlebar_appears_transparent(bool) override {}  // the window manager draws title bars
    void set_title_hidden(bool) override {}
    void set_movable_by_window_background(bool movable) override;
    void set_level(WindowLevel level) override;
    void set_collection_behavior(CollectionBehavior) override {}  // bypassing the manager shows it everywhere
    void set_hides_on_deactivate(bool) override {}
    void set_ignores_mouse_events(bool ignores) override;
    void set_content_view(ViewRef view) override;
    ViewRef content_view() const override { return content_; }
    void center() override;
    void make_key_and_order_front() override;
    void order_front_regardless() override;
    void order_out() override;
    bool is_visible() const override;
    Rect frame() const override;

private:
    void apply_flags();
    void prepare_to_show();
    void apply_fill();
    void cut_if_needed();

    WindowHost* host_;
    WindowStyle style_;
    Size content_size_;
    WindowLevel level_ = WindowLevel::Normal;
    bool ignores_mouse_ = false;
    bool opaque_ = true;
    std::optional<Color> background_;  // none: the desktop's own window colour
    bool created_ = false;
    bool translucent_ = false;
    std::shared_ptr<QtView> content_;
    KeyWindow key_window_;
};

}  // namespace purrl::platform::qt
