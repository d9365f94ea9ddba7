#pragma once

// The desktop as Purrl sees it. Everything above this folder talks to windows, timers, the tray,
// sound and the clocks only through these classes; the Qt build and the test fake implement them.
// Views, windows and players are shared: a parent view keeps its subviews, and the delegate keeps
// whatever it needs to reach again. Dropping the last reference to a window closes it for good.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/requests/request_channel.h"

namespace purrl::platform {

using Action = std::function<void()>;

// Why a stored preference was not kept: the file and what went wrong there in the system's words;
// for a full disk, which the program words itself, only the file.
struct StoreFailure {
    std::string problem;
    bool no_space = false;
    bool operator==(const StoreFailure&) const = default;
};
// What a store found: why the value was not kept, or nothing when it was.
using StoreDone = std::function<void(const std::optional<StoreFailure>&)>;

// ---------------------------------------------------------------- timers

class Timer {
public:
    virtual ~Timer() = default;
    // Cancels the timer. Does nothing on a timer that has fired (one-shot) or was already cancelled.
    virtual void invalidate() = 0;
    virtual bool is_valid() const = 0;
};
using TimerRef = std::shared_ptr<Timer>;

// ---------------------------------------------------------------- images and sound

class Image {
public:
    virtual ~Image() = default;
    virtual Size size() const = 0;  // natural size in points
    virtual void set_size(Size size) = 0;
};
using ImageRef = std::shared_ptr<Image>;

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void set_volume(double volume) = 0;  // 0 to 1
    virtual void play() = 0;                     // returns at once
    virtual void pause() = 0;
};
using AudioPlayerRef = std::shared_ptr<AudioPlayer>;

// ---------------------------------------------------------------- views

class View;
using ViewRef = std::shared_ptr<View>;

class View {
public:
    virtual ~View() = default;
    virtual void add_subview(ViewRef subview) = 0;
    virtual void set_frame(Rect frame) = 0;
    virtual Rect frame() const = 0;
    virtual void set_frame_origin(Point origin) = 0;
    virtual void set_alpha_value(double alpha) = 0;
    virtual void set_needs_display() = 0;
    virtual void set_hidden(bool hidden) = 0;
    virtual bool is_hidden() const = 0;
    virtual void set_wants_layer(bool wants) = 0;
    virtual void set_layer_style(const LayerStyle& style) = 0;
};

enum class Material { UnderWindowBackground, HUDWindow };
enum class BlendingMode { BehindWindow, WithinWindow };
enum class EffectState { Active, FollowsWindow };

class EffectView : public virtual View {
public:
    virtual void set_material(Material material) = 0;
    virtual void set_blending_mode(BlendingMode mode) = 0;
    virtual void set_state(EffectState state) = 0;
};

enum class ImageScaling { AxesIndependently, ProportionallyDown };

class ImageView : public virtual View {
public:
    virtual void set_image(ImageRef image) = 0;
    virtual void set_image_scaling(ImageScaling scaling) = 0;
};

enum class TextAlignment { Left, Center, Right };

// A label (not editable) or an editable one-line field.
class TextField : public virtual View {
public:
    virtual void set_font_size(double points) = 0;  // the system font at this size
    virtual void set_text_color(Color color) = 0;
    virtual void set_alignment(TextAlignment alignment) = 0;
    virtual void set_string_value(const std::string& text) = 0;
    virtual std::string string_value() const = 0;
    virtual void set_selectable(bool selectable) = 0;
    virtual void set_tool_tip(const std::string& tip) = 0;
    virtual void set_sends_action_on_end_editing(bool sends) = 0;
    virtual void set_action(Action action) = 0;
};

enum class ButtonType { MomentaryPushIn, Switch };
enum class ControlState { Off, On };

class Button : public virtual View {
public:
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() const = 0;
    virtual void set_bordered(bool bordered) = 0;
    virtual void set_button_type(ButtonType type) = 0;
    virtual ControlState state() const = 0;
    virtual void set_state(ControlState state) = 0;  // sends no action
    virtual void set_action(Action action) = 0;
};

class Slider : public virtual View {
public:
    virtual void set_min_value(double value) = 0;
    virtual void set_max_value(double value) = 0;
    virtual void set_double_value(double value) = 0;  // sends no action
    virtual double double_value() const = 0;
    virtual void set_continuous(bool continuous) = 0;
    // Whether the user still holds the knob in a drag; the action comes once more when it is let go.
    virtual bool is_held() const = 0;
    virtual void set_action(Action action) = 0;
};

// ---------------------------------------------------------------- windows

struct WindowStyle {
    bool titled = false;
    bool closable = false;
    bool full_size_content_view = false;
    bool borderless() const { return !titled && !closable && !full_size_content_view; }
};

enum class WindowLevel { Normal, ScreenSaverMinusOne };

struct CollectionBehavior {
    bool can_join_all_spaces = false;
    bool full_screen_auxiliary = false;
    bool stationary = false;
    bool ignores_cycle = false;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_opaque(bool opaque) = 0;
    virtual void set_background_color(Color color) = 0;
    virtual void set_has_shadow(bool shadow) = 0;
    virtual void set_titlebar_appears_transparent(bool transparent) = 0;
    virtual void set_title_hidden(bool hidden) = 0;
    virtual void set_movable_by_window_background(bool movable) = 0;
    virtual void set_level(WindowLevel level) = 0;
    virtual void set_collection_behavior(CollectionBehavior behavior) = 0;
    virtual void set_hides_on_deactivate(bool hides) = 0;
    virtual void set_ignores_mouse_events(bool ignores) = 0;
    virtual void set_content_view(ViewRef view) = 0;
    virtual ViewRef content_view() const = 0;
    virtual void center() = 0;
    virtual void make_key_and_order_front() = 0;
    virtual void order_front_regardless() = 0;  // shows without activating the program
    virtual void order_out() = 0;
    virtual bool is_visible() const = 0;
    virtual Rect frame() const = 0;
};
using WindowRef = std::shared_ptr<Window>;

// ---------------------------------------------------------------- status item and menu

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() const = 0;
};
using MenuItemRef = std::shared_ptr<MenuItem>;

class Menu {
public:
    virtual ~Menu() = default;
    // A new item with a title, an action and a key equivalent ("" for none), appended to the menu.
    virtual MenuItemRef add_item(const std::string& title, Action action, const std::string& key_equivalent) = 0;
    virtual void add_separator() = 0;
};
using MenuRef = std::shared_ptr<Menu>;

class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void set_image(ImageRef image) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_tool_tip(const std::string& tip) = 0;
    virtual void set_menu(MenuRef menu) = 0;
};
using StatusItemRef = std::shared_ptr<StatusItem>;

// ---------------------------------------------------------------- desktop notifications

// The events that ask for a cat after the user comes back. The Qt build maps each desktop signal to one.
enum class SystemEvent {
    DidWake,                  // the machine woke from sleep
    ScreensDidWake,           // the displays woke
    SessionDidBecomeActive,   // the user's session became active again
    ScreenIsUnlocked,         // the screen was unlocked
};

// ---------------------------------------------------------------- the desktop

class Platform {
public:
    virtual ~Platform() = default;

    // Application and event loop.
    virtual void set_activation_policy_regular() = 0;
    virtual void set_application_icon_image(ImageRef image) = 0;
    virtual void activate_ignoring_other_apps() = 0;
    // Runs the event loop, calling `did_finish_launching` once it is up. Returns the exit status.
    virtual int run(Action did_finish_launching) = 0;
    // Ends the process with status 0.
    virtual void terminate() = 0;

    // Clocks, in seconds: wall clock since the Unix epoch, and a monotonic clock.
    virtual double wall_now() = 0;
    virtual double monotonic_now() = 0;

    // Run-loop timers on the main thread.
    virtual TimerRef schedule_timer(double interval, bool repeats, Action fire) = 0;

    // Notifications; observers live as long as the process.
    virtual void observe(SystemEvent event, Action handler) = 0;

    // Screens: the full frame of the screen the user works on, in global coordinates, if there is a screen.
    virtual std::optional<Rect> main_screen_frame() = 0;

    // Images and sound. A missing or unreadable file gives no image.
    virtual ImageRef load_image(const std::string& path) = 0;
    // A picture as sharp as the screens allow: where they show more than one pixel per point, its
    // pixels come from `double_path`, the same picture drawn at twice the size, if that loads and
    // is exactly twice as large. The natural size is always `path`'s. An empty `double_path`, or a
    // screen of one pixel per point, reads `path` alone.
    virtual ImageRef load_image_for_screen(const std::string& path, const std::string& double_path) = 0;
    virtual AudioPlayerRef make_audio_player(const std::string& path) = 0;

    // Windows and views.
    virtual WindowRef make_window(Rect content_rect, WindowStyle style) = 0;
    virtual ViewRef make_view(Rect frame) = 0;
    virtual std::shared_ptr<EffectView> make_effect_view(Rect frame) = 0;
    virtual std::shared_ptr<ImageView> make_image_view(Rect frame) = 0;
    virtual std::shared_ptr<TextField> make_label(const std::string& text) = 0;  // system font, not editable
    virtual std::shared_ptr<TextField> make_text_field(Rect frame) = 0;        // editable
    virtual std::shared_ptr<Button> make_button(Rect frame) = 0;
    virtual std::shared_ptr<Slider> make_slider(Rect frame) = 0;

    // Status item and menu.
    virtual StatusItemRef make_status_item() = 0;
    virtual MenuRef make_menu(const std::string& title) = 0;

    // User defaults: the program's own stored preferences.
    virtual bool has_default(const std::string& key) = 0;
    virtual double double_for_key(const std::string& key) = 0;  // 0 when the stored value is not a number
    // Keeps the value without the event loop waiting on the disk or on another program. `done` is
    // called on the main thread with what the store found, once it is known (before this returns
    // where storing is cheap, later where it is not); a value overtaken by a later one
    // for the same key before it was written may be dropped, `done` with it. terminate() finishes
    // the stores under way before the process ends.
    virtual void set_double(const std::string& key, double value, StoreDone done) = 0;
    // Why the stored preferences can be neither read nor kept beyond this run, or nothing when they
    // can; asked once at launch. A desktop whose own system keeps them has nothing to say.
    virtual std::optional<std::string> defaults_problem() { return std::nullopt; }

    // URLs: a URL from its text, or nothing when the text is not a valid URL; and handing one to the desktop.
    virtual std::optional<std::string> url_with_string(const std::string& text) = 0;
    virtual bool open_url(const std::string& url) = 0;

    // What a second start of the program asks of this one, on a socket at each of `sockets` that can
    // hold one (request_channel.h).
    struct RequestPlace {
        std::filesystem::path socket;  // the first place it listens at; empty when nowhere
        std::string problem;           // each place it cannot listen at and why, naming its folder
    };
    virtual RequestPlace listen_for_requests(const std::vector<std::filesystem::path>& sockets,
                                             std::function<void(Request)> handler) = 0;

    // The system asking the program to end (SIGTERM, SIGINT, SIGHUP): `handler` gets the signal's
    // name, on the main thread, and ends the program as Quit does.
    virtual void observe_termination_signals(std::function<void(const std::string& signal)> handler) = 0;
};

}  // namespace purrl::platform
