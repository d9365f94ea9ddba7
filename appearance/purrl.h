#pragma once

// The application delegate: one object that holds all of Purrl's run-time state and answers every
// callback of the desktop. Its operations live beside the things they do:
//   appearance/   launch, scheduling, the appearance run
//   motion/       pace and jump plans, pose
//   presentation/ overlay, cat view, speech bubble, cat sounds
//   controls/     status menu, settings window, volume, launch at login, issue report

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "motion/motion_types.h"
#include "motion/gait.h"
#include "motion/walk_frames.h"
#include "platform/platform.h"
#include "platform/process/random.h"

namespace purrl {

class Purrl {
public:
    Purrl(platform::Platform& platform, Random& random);
    Purrl(const Purrl&) = delete;
    Purrl& operator=(const Purrl&) = delete;

    // ---- class constants
    static constexpr double AUTO_APPEAR_MIN_SECONDS = 180.0;
    static constexpr double AUTO_APPEAR_MAX_SECONDS = 420.0;
    static constexpr double TRAVEL_SECONDS = 6.3;
    static constexpr double FRAME_INTERVAL = 1.0 / 60.0;
    static constexpr double WAKE_WATCH_INTERVAL = 5.0;
    static constexpr double PANEL_HEIGHT = 440.0;
    static constexpr double CAT_FLOOR = 42.0;

    // ---- launch and scheduling (appearance/)
    void applicationDidFinishLaunching();
    void handleWake();
    void handleScreenUnlocked();
    void watchForWake();
    void showCat();
    void _request_reappearance();
    void _schedule_animation(double delay);
    void _schedule_next_automatic_appearance();

    // ---- one appearance (appearance/)
    void startAnimation();
    void tick();
    void _tick();
    // Places the cat and its bubble, and sets the bubble's opacity, for this moment of the walk.
    void _compose_frame(double progress);
    void _finish_animation();

    // ---- motion (motion/)
    static double _ease(double value);
    void _make_pace_plan();
    double _paced_progress(double progress) const;
    // How fast the travelled fraction grows, in crossings per whole run.
    double _paced_rate(double progress) const;
    static double _bubble_alpha(double progress);
    motion::JumpPlan _make_jump_plan();
    double _jump_height(double progress) const;
    motion::Pose _cat_pose(double progress) const;
    double _hop_lift(double progress) const;
    motion::HopMoment _hop_moment(double progress) const;

    // ---- presentation (presentation/)
    void _make_overlay();
    void _make_cat_views();
    // Shows the picture for this moment of the walk, `now` seconds into it: `travelled` points
    // covered at `speed` points a second, `hop` where the hops are.
    void _show_cat_frame(double travelled, double speed, double now, const motion::HopMoment& hop,
                         const motion::Placement& placed);
    void _play_random_cat_sound();

    // ---- controls (controls/)
    void _make_menu_bar();
    platform::MenuItemRef _add_menu_item(platform::Menu& menu, const std::string& title, void (Purrl::*action)());
    void toggleSound();
    void quitApp();
    void _answer_request(platform::Request request);
    void _listen_for_requests();
    void _answer_termination_signal(const std::string& signal);
    void _make_settings_window();
    void openSettings();
    void toggleDonationAddress();
    void changeVolume();
    void changeVolumeText();
    // `settled`: the value the user ends on (a drag let go, a typed number), stored at once; the
    // steps of a drag are stored a few times a second, the latest each time.
    void _set_sound_volume(double value, bool settled);
    void _store_volume(bool settled);
    void _store_volume_now();
    void _note_volume_store(const std::optional<platform::StoreFailure>& failure);
    static bool _login_item_enabled();
    static std::vector<std::string> _login_program_arguments();
    void toggleLoginItem();
    void reportError();

    // ---- state: scheduling
    platform::TimerRef start_timer;
    platform::TimerRef auto_timer;
    platform::TimerRef wake_watch_timer;
    double last_heartbeat = 0.0;
    double last_reappearance_request = 0.0;

    // ---- state: the running appearance
    platform::TimerRef timer;  // the frame timer
    double screen_width = 0.0;
    double screen_left = 0.0;
    double screen_bottom = 0.0;
    double started_at = 0.0;
    double next_sound_at = 0.0;

    // ---- state: motion plans
    double slow_start = 0.0;
    double slow_duration = 0.0;
    double burst_duration = 0.0;
    double pre_distance = 0.0;
    double slow_distance = 0.0;
    double burst_distance = 0.0;
    motion::JumpPlan jump_plan;

    // ---- state: overlay, cat and bubble
    platform::WindowRef panel;
    std::shared_ptr<platform::ImageView> cat;
    double cat_width = 0.0;
    double cat_height = 0.0;
    // The chosen picture and, loaded with it for the whole appearance, its walk cycle, its run, its
    // hop and its pose for the air (empty and absent when it brings none), the gait that picks
    // among them, and which of them the cat view shows.
    platform::ImageRef cat_still;
    std::vector<platform::ImageRef> cat_steps;
    std::vector<platform::ImageRef> cat_run;
    std::vector<platform::ImageRef> cat_hop;
    platform::ImageRef cat_air;
    motion::Gait cat_gait;
    motion::FrameChoice cat_frame;
    std::set<std::filesystem::path> cats_without_walk;  // pictures whose broken walk cycle the log has told
    std::set<std::filesystem::path> cats_without_run;   // the same for a broken run
    std::set<std::filesystem::path> cats_without_hop;   // and for a broken hop
    std::string message;
    double bubble_width = 0.0;
    double bubble_height = 0.0;
    std::shared_ptr<platform::EffectView> bubble;

    // ---- state: sound
    platform::AudioPlayerRef audio_player;
    bool sounds_enabled = true;
    double sound_volume = 0.7;
    // The last failure to store the volume that was logged, until a store works again.
    std::optional<platform::StoreFailure> volume_store_failure;
    // When the volume was last given to the store (monotonic), and the timer that stores the
    // latest drag step once enough time has passed since.
    double volume_stored_at = -1e300;
    platform::TimerRef volume_store_timer;

    // ---- state: controls
    platform::StatusItemRef status_item;
    platform::MenuItemRef sound_menu_item;
    platform::WindowRef settings;
    std::shared_ptr<platform::Button> login_checkbox;
    std::shared_ptr<platform::Slider> volume_slider;
    std::shared_ptr<platform::TextField> volume_value_field;
    std::shared_ptr<platform::Button> donation_button;
    std::shared_ptr<platform::TextField> donation_address;

private:
    // Cancels a timer held in a field and leaves the field absent; an absent or spent timer is fine.
    static void _cancel(platform::TimerRef& timer);
    motion::PacePlan pace_plan() const;
    void _add_cat_view();
    void _add_speech_bubble();
    void _enable_login_item();
    void _disable_login_item();

    platform::Platform& platform_;
    Random& random_;
};

}  // namespace purrl
