#pragma once

// The desktop for tests. Time stands still until a test moves it: advance() runs the event loop for
// a while and fires every timer that falls due, in order; sleep() and set_wall_clock() move the
// clocks the way a machine's sleep or a clock change does. Everything the program makes is kept
// for the test to look at.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/fake/fake_views.h"
#include "platform/platform.h"

namespace purrl::platform::fake {

class FakePlatform;

class FakeTimer final : public Timer {
public:
    FakeTimer(int id, double scheduled_at, double interval, bool repeats, Action fire, EventLog events)
        : id(id), scheduled_at(scheduled_at), fire_at(scheduled_at + interval), interval(interval), repeats(repeats),
          fire(std::move(fire)), events_(std::move(events)) {}
    void invalidate() override;
    bool is_valid() const override { return valid; }

    int id;
    double scheduled_at;  // on the loop's own clock
    double fire_at;
    double interval;
    bool repeats;
    Action fire;
    bool valid = true;
    int fired = 0;

private:
    EventLog events_;
};

class FakePlatform final : public Platform {
public:
    FakePlatform();

    // ---- Platform
    void set_activation_policy_regular() override { activation_policy_regular = true; }
    void set_application_icon_image(ImageRef image) override { application_icon = std::move(image); }
    void activate_ignoring_other_apps() override { ++activations; }
    int run(Action did_finish_launching) override;
    void terminate() override {
        finish_stores();
        terminated = true;
    }
    double wall_now() override { return wall_offset + loop_clock; }
    double monotonic_now() override { return monotonic_offset + loop_clock; }
    TimerRef schedule_timer(double interval, bool repeats, Action fire) override;
    void observe(SystemEvent event, Action handler) override;
    std::optional<Rect> main_screen_frame() override { return screen; }
    ImageRef load_image(const std::string& path) override;
    ImageRef load_image_for_screen(const std::string& path, const std::string& double_path) override;
    AudioPlayerRef make_audio_player(const std::string& path) override;
    WindowRef make_window(Rect content_rect, WindowStyle style) override;
    ViewRef make_view(Rect frame) override;
    std::shared_ptr<EffectView> make_effect_view(Rect frame) override;
    std::shared_ptr<ImageView> make_image_view(Rect frame) override;
    std::shared_ptr<TextField> make_label(const std::string& text) override;
    std::shared_ptr<TextField> make_text_field(Rect frame) override;
    std::shared_ptr<Button> make_button(Rect frame) override;
    std::shared_ptr<Slider> make_slider(Rect frame) override;
    StatusItemRef make_status_item() override;
    MenuRef make_menu(const std::string& title) override;
    bool has_default(const std::string& key) override { return defaults.count(key) != 0; }
    double double_for_key(const std::string& key) override;
    void set_double(const std::string& key, double value, StoreDone done) override;
    std::optional<std::string> defaults_problem() override { return defaults_failure; }
    RequestPlace listen_for_requests(const std::vector<std::filesystem::path>& sockets,
                                     std::function<void(Request)> handler) override {
        request_sockets = sockets;
        request_handler = std::move(handler);
        if (listen_place) return *listen_place;
        return {sockets.empty() ? std::filesystem::path() : sockets.front(), ""};
    }
    void observe_termination_signals(std::function<void(const std::string&)> handler) override {
        termination_handler = std::move(handler);
    }
    // The system asking the running program to end.
    void receive_termination_signal(const std::string& name) {
        if (termination_handler) termination_handler(name);
    }
    std::function<void(const std::string&)> termination_handler;
    std::vector<std::filesystem::path> request_sockets;
    std::optional<RequestPlace> listen_place;  // set by a test: where the socket went, or why nowhere
    // A second start's request, as the running program receives it.
    void receive_request(Request request) {
        if (request_handler) request_handler(request);
    }
    std::function<void(Request)> request_handler;
    std::optional<std::string> url_with_string(const std::string& text) override;
    bool open_url(const std::string& url) override;

    // ---- moving time
    // Runs the loop for `seconds`: both clocks move and due timers fire in order.
    void advance(double seconds);
    // Runs the loop until its own clock reads exactly `loop_time`.
    void advance_to(double loop_time);
    // Runs the loop until just after the earliest pending timer fires; returns false when none is pending.
    bool run_next_timer();
    // The machine sleeps: no timer fires. The wall clock moves; the monotonic clock too when it counts sleep.
    void sleep(double seconds, bool monotonic_counts_sleep);
    // The user sets the wall clock; nothing else moves.
    void set_wall_clock(double seconds_since_epoch) { wall_offset = seconds_since_epoch - loop_clock; }
    // A desktop notification arrives.
    void post(SystemEvent event);
    // The disk gets round to the stores held back (with hold_stores), in order.
    void finish_stores();

    // ---- what a test can look at
    std::vector<std::shared_ptr<FakeTimer>> pending_timers() const;  // valid ones, soonest first
    std::vector<std::shared_ptr<FakeWindow>> live_windows() const;   // not yet released
    std::vector<std::shared_ptr<FakeAudioPlayer>> live_players() const;
    std::shared_ptr<FakeStatusItem> status_item() const { return status_items.empty() ? nullptr : status_items.back(); }
    int timers_made() const { return next_id_ - 1; }

    // The run loop's own time; it stands still while the machine sleeps. Both clocks are it plus an
    // offset, so that times a test names are exact.
    double loop_clock = 0.0;
    double wall_offset = 1.8e9;       // some day in 2027
    double monotonic_offset = 0.0;
    std::optional<Rect> screen = make_rect(0, 0, 1440, 900);
    std::map<std::string, Size> image_sizes;  // images by path; other paths are read from disk (PNG header)
    std::vector<std::string> loaded_images;   // every path asked for, in order
    std::map<std::string, std::variant<double, std::string>> defaults;
    // When set, every store fails with this reason and keeps nothing.
    std::optional<StoreFailure> store_failure;
    // When set, a store is only written, and told, at finish_stores(): a slow disk.
    bool hold_stores = false;
    struct Store {
        std::string key;
        double value;
        double at;  // the loop's clock
    };
    std::vector<Store> stores;  // every store asked for, in order
    std::optional<std::string> defaults_failure;  // what defaults_problem() says
    std::vector<std::string> opened_urls;
    bool open_url_answer = true;
    bool activation_policy_regular = false;
    ImageRef application_icon;
    int activations = 0;
    bool terminated = false;
    EventLog events = std::make_shared<std::vector<std::string>>();

private:
    int take_id() { return next_id_++; }
    std::shared_ptr<FakeTimer> earliest_due(double until) const;

    int next_id_ = 1;
    std::vector<std::shared_ptr<FakeTimer>> timers_;
    std::map<SystemEvent, std::vector<Action>> observers_;
    std::vector<std::weak_ptr<FakeWindow>> windows_;
    std::vector<std::weak_ptr<FakeAudioPlayer>> players_;
    std::vector<std::shared_ptr<FakeStatusItem>> status_items;
    std::vector<Action> held_stores_;
};

// Finds a view of a given kind in a view tree, depth first, in the order subviews were added.
template <class T>
std::vector<std::shared_ptr<T>> find_views(const ViewRef& root) {
    std::vector<std::shared_ptr<T>> found;
    if (!root) return found;
    if (auto match = std::dynamic_pointer_cast<T>(root)) found.push_back(match);
    if (auto view = std::dynamic_pointer_cast<FakeView>(root)) {
        for (const auto& child : view->subviews()) {
            auto more = find_views<T>(child);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    return found;
}

}  // namespace purrl::platform::fake
