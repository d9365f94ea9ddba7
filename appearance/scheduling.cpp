// When the cat comes: requested starts (launch, the user, a wake or unlock), the automatic cycle,
// the debounce and the heartbeat that notices sleeps no notification reported.

#include "appearance/purrl.h"
#include "startup/constants.h"
#include "startup/log.h"

namespace purrl {
namespace {

constexpr double REAPPEARANCE_DEBOUNCE_SECONDS = 4.0;
// Heartbeats are due every 5 s, so a 20 s gap means about three in a row never came.
constexpr double HEARTBEAT_GAP_SECONDS = 20.0;
constexpr double MANUAL_DELAY = 0.15;
constexpr double REAPPEARANCE_DELAY = 0.8;

}  // namespace

void Purrl::_cancel(platform::TimerRef& timer) {
    if (!timer) return;
    timer->invalidate();
    timer.reset();
}

void Purrl::_schedule_animation(double delay) {
    // Both pending starts go, so a request replaces the automatic one rather than adding a second.
    // A walk already on screen runs on until startAnimation() ends it.
    _cancel(start_timer);
    _cancel(auto_timer);
    start_timer = platform_.schedule_timer(delay, false, [this] { startAnimation(); });
}

void Purrl::_schedule_next_automatic_appearance() {
    _cancel(auto_timer);
    const double delay = random_.uniform(AUTO_APPEAR_MIN_SECONDS, AUTO_APPEAR_MAX_SECONDS);
    auto_timer = platform_.schedule_timer(delay, false, [this] { startAnimation(); });
    log::info(log::format(ui_text("다음 자동 등장을 %.0f초 뒤 예약", "Next automatic appearance scheduled in %.0f seconds"),
                          delay));
}

void Purrl::showCat() {
    log::info(ui_text("수동 고양이 보기 요청", "Manual cat appearance requested"));
    _schedule_animation(MANUAL_DELAY);
}

void Purrl::handleWake() { _request_reappearance(); }

void Purrl::handleScreenUnlocked() { _request_reappearance(); }

void Purrl::_request_reappearance() {
    const double now = platform_.wall_now();
    // One wake can raise several events; the first wins. After a request at 100 s, those before
    // 104 s are dropped, and they don't extend the window because only accepted requests are
    // stamped.
    if (now - last_reappearance_request < REAPPEARANCE_DEBOUNCE_SECONDS) return;
    last_reappearance_request = now;
    _schedule_animation(REAPPEARANCE_DELAY);
}

void Purrl::watchForWake() {
    const double now = platform_.wall_now();
    const double slept_for = now - last_heartbeat;
    // Moved on before the test, so one long gap counts once and the next beat measures from here.
    last_heartbeat = now;
    if (slept_for >= HEARTBEAT_GAP_SECONDS) _request_reappearance();
}

}  // namespace purrl
