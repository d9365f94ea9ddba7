// One appearance from start to tear-down: the start, sixty frames a second, and the end.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "appearance/purrl.h"
#include "startup/constants.h"
#include "startup/failure.h"
#include "startup/log.h"

namespace purrl {
namespace {

constexpr double SOUND_GAP_MIN_SECONDS = 1.0;
constexpr double SOUND_GAP_MAX_SECONDS = 3.0;
constexpr double BUBBLE_GAP_ABOVE_CAT = 15.0;

}  // namespace

void Purrl::startAnimation() {
    try {
        _cancel(start_timer);
        _cancel(auto_timer);
        _finish_animation();

        const auto screen = platform_.main_screen_frame();
        if (!screen) throw Failure(ui_text("사용 가능한 화면이 없습니다", "No display is available"));
        screen_width = screen->size.width;
        screen_left = screen->origin.x;
        screen_bottom = screen->origin.y;

        _make_overlay();
        _make_cat_views();
        _play_random_cat_sound();

        const double first_sound_gap = random_.uniform(SOUND_GAP_MIN_SECONDS, SOUND_GAP_MAX_SECONDS);
        _make_pace_plan();  // first: the jumps keep out of its slow phase
        jump_plan = _make_jump_plan();

        // The views stand where the first frame will have them before the panel shows them: else the
        // cat and the whole joke would show at the left edge for a frame.
        _compose_frame(0.0);
        panel->order_front_regardless();

        // The walk's time starts only now: building and showing the panel and starting the first sound
        // are not part of it (on a busy desktop showing the panel alone can take a frame or more,
        // which the first tick would otherwise skip, and the start record would come late).
        started_at = platform_.monotonic_now();
        next_sound_at = started_at + first_sound_gap;
        timer = platform_.schedule_timer(FRAME_INTERVAL, true, [this] { tick(); });
        log::info(ui_text("고양이 등장", "Cat appearance started"));
    } catch (...) {
        log::error(ui_text("고양이 등장 시작 실패", "Failed to start cat appearance"), std::current_exception());
        _finish_animation();
        _schedule_next_automatic_appearance();
    }
}

void Purrl::tick() {
    try {
        _tick();
    } catch (...) {
        log::error(ui_text("애니메이션 프레임 처리 실패", "Animation frame failed"), std::current_exception());
        _finish_animation();
        _schedule_next_automatic_appearance();
    }
}

void Purrl::_tick() {
    const double now = platform_.monotonic_now();
    const double progress = std::min((now - started_at) / TRAVEL_SECONDS, 1.0);

    if (now >= next_sound_at && progress < 1.0) {
        _play_random_cat_sound();
        next_sound_at = now + random_.uniform(SOUND_GAP_MIN_SECONDS, SOUND_GAP_MAX_SECONDS);
    }

    _compose_frame(progress);

    if (progress >= 1.0) {
        _finish_animation();
        _schedule_next_automatic_appearance();
    }
}

void Purrl::_compose_frame(double progress) {
    const double crossing = screen_width + 2 * cat_width;
    const double travelled = crossing * _paced_progress(progress);
    const double x = -cat_width + travelled;
    const double lift = _jump_height(progress);
    const motion::Pose pose = _cat_pose(progress);

    const double draw_width = cat_width * pose.width_scale;
    const double draw_height = cat_height * pose.height_scale;
    const double y = CAT_FLOOR + lift;
    const double draw_x = x - (draw_width - cat_width) / 2 + pose.sway;
    // The walk's own clock: the frames' moments, from the same progress as the motion; its paws
    // follow the picture where it is drawn, squashed and swayed.
    _show_cat_frame(travelled, crossing * _paced_rate(progress) / TRAVEL_SECONDS, progress * TRAVEL_SECONDS,
                    _hop_moment(progress), {draw_x, pose.width_scale});
    cat->set_frame(platform::make_rect(draw_x, y, draw_width, draw_height));

    const double bubble_float = std::sin(progress * std::numbers::pi * 6) * 1.2;
    bubble->set_frame_origin(
        {draw_x + draw_width / 2 - bubble_width / 2, y + draw_height + BUBBLE_GAP_ABOVE_CAT + bubble_float});
    bubble->set_alpha_value(_bubble_alpha(progress));

    cat->set_needs_display();
    bubble->set_needs_display();
}

void Purrl::_finish_animation() {
    _cancel(timer);
    if (audio_player) {
        audio_player->pause();
        audio_player.reset();
    }
    if (panel) {
        panel->order_out();
        panel.reset();
    }
    // The pictures of the walk go with it; the cat view keeps the one it shows.
    cat_steps.clear();
    cat_run.clear();
    cat_hop.clear();
    cat_air.reset();
}

}  // namespace purrl
