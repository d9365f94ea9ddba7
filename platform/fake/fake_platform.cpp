/*
 * Simulates a desktop in memory: a loop clock that moves only on request, timers fired from it,
 * and factories for fake windows, views and players. advance and run_next_timer both lead to
 * advance_to, which fires due timers one by one through deliver. Timers, windows, views and
 * players take their ids from one counter and share one event log, so a test can follow the order
 * of events across objects. Stores of defaults are written at once or held until finish_stores.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/process/callback_guard.h"
#include "platform/files/png_file.h"
#include "platform/files/regular_file.h"

namespace purrl::platform::fake {
namespace {

// Width and height from a PNG file's header, or nothing when the file is not a PNG.
std::optional<Size> png_size(const std::string& path) {
    // The first 24 bytes of a PNG reach the end of the height: 8 of signature, 8 of chunk length
    // and type, 4 of width and 4 of height.
    const auto head = files::read_regular_head(path, 24);
    if (!head) return std::nullopt;
    const auto size = png::declared_size(*head);
    if (!size) return std::nullopt;
    return Size{static_cast<double>(size->width), static_cast<double>(size->height)};
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 127 can be.
bool is_url_character(unsigned char c) {
    if (std::isalnum(c)) return true;
    static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=%";
    return allowed.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

void FakeTimer::invalidate() {
    // Logged only while the timer is valid, so a second call, or one after a one-shot timer has
    // fired, leaves no entry.
    if (valid) events_->push_back("timer#" + std::to_string(id) + " invalidate");
    valid = false;
}

FakePlatform::FakePlatform() = default;

int FakePlatform::run(Action did_finish_launching) {
    deliver(did_finish_launching);
    return 0;
}

TimerRef FakePlatform::schedule_timer(double interval, bool repeats, Action fire) {
    auto timer = std::make_shared<FakeTimer>(take_id(), loop_clock, interval, repeats, std::move(fire), events);
    // This strong reference keeps the timer running even when the caller drops its own.
    timers_.push_back(timer);
    return timer;
}

void FakePlatform::observe(SystemEvent event, Action handler) { observers_[event].push_back(std::move(handler)); }

void FakePlatform::post(SystemEvent event) {
    const auto found = observers_.find(event);
    if (found == observers_.end()) return;
    for (const auto& handler : found->second) deliver(handler);
}

std::shared_ptr<FakeTimer> FakePlatform::earliest_due(double until) const {
    std::shared_ptr<FakeTimer> best;
    for (const auto& timer : timers_) {
        // A timer due exactly at until counts as due.
        if (!timer->valid || timer->fire_at > until) continue;
        if (!best || timer->fire_at < best->fire_at) best = timer;  // ties: the older timer first
    }
    return best;
}

void FakePlatform::advance(double seconds) { advance_to(loop_clock + seconds); }

// Looks for the earliest due timer afresh on every round, so timers that a callback adds or
// invalidates are taken into account. A repeating timer made at 0 with interval 2 fires at 2 and 4
// in advance_to(5); its fire_at is then 6 and the clock ends at 5. A repeating timer needs an
// interval above zero, or it stays due and the loop does not end.
void FakePlatform::advance_to(double loop_time) {
    while (auto timer = earliest_due(loop_time)) {
        // The maximum keeps the clock from going back when a timer's moment already lies behind
        // it.
        loop_clock = std::max(loop_clock, timer->fire_at);
        ++timer->fired;
        // The timer's state is settled before its callback runs, so the callback sees a one-shot
        // timer as no longer valid, and moving time from inside it does not fire the same moment
        // twice.
        if (timer->repeats) {
            // Counted from the start, not added up, so the n-th firing is not off by rounding.
            timer->fire_at = timer->scheduled_at + (timer->fired + 1) * timer->interval;
        } else {
            timer->valid = false;
        }
        Action fire = timer->fire;  // the callback may drop the last reference to the timer
        deliver(fire);
    }
    loop_clock = std::max(loop_clock, loop_time);
    // Spent and invalidated timers leave the list only here, which is why earliest_due and
    // pending_timers test valid themselves.
    std::erase_if(timers_, [](const auto& timer) { return !timer->valid; });
}

bool FakePlatform::run_next_timer() {
    const auto pending = pending_timers();
    if (pending.empty()) return false;
    // Timers due at the same moment fire together: with timers at 3, 3 and 5, one call fires both
    // at 3.
    advance_to(pending.front()->fire_at);
    return true;
}

void FakePlatform::sleep(double seconds, bool monotonic_counts_sleep) {
    // loop_clock stays put, so no timer comes due through sleep. Sleeping 100 seconds moves
    // wall_now by 100, and monotonic_now by 100 or by nothing.
    wall_offset += seconds;
    if (monotonic_counts_sleep) monotonic_offset += seconds;
}

std::vector<std::shared_ptr<FakeTimer>> FakePlatform::pending_timers() const {
    std::vector<std::shared_ptr<FakeTimer>> pending;
    for (const auto& timer : timers_)
        if (timer->valid) pending.push_back(timer);
    // A stable sort keeps timers with equal times in the order they were made, the order in which
    // advance_to fires them.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a->fire_at < b->fire_at; });
    return pending;
}

ImageRef FakePlatform::load_image(const std::string& path) { return load_image_for_screen(path, {}); }

ImageRef FakePlatform::load_image_for_screen(const std::string& path, const std::string& double_path) {
    // Noted before the lookup, so paths that fail to load are listed as well.
    loaded_images.push_back(path);
    // A size set by the test wins over the disk, so the file need not exist.
    if (const auto known = image_sizes.find(path); known != image_sizes.end())
        return std::make_shared<FakeImage>(path, known->second, double_path);
    if (const auto size = png_size(path)) return std::make_shared<FakeImage>(path, *size, double_path);
    return nullptr;
}

AudioPlayerRef FakePlatform::make_audio_player(const std::string& path) {
    auto player = std::make_shared<FakeAudioPlayer>(take_id(), path, events);
    // Held weakly, so the player is released, and logs it, as soon as the program lets go of it.
    players_.push_back(player);
    return player;
}

WindowRef FakePlatform::make_window(Rect content_rect, WindowStyle style) {
    auto window = std::make_shared<FakeWindow>(take_id(), content_rect, style, events);
    windows_.push_back(window);
    return window;
}

ViewRef FakePlatform::make_view(Rect frame) { return std::make_shared<FakeView>("view", take_id(), frame, events); }

std::shared_ptr<EffectView> FakePlatform::make_effect_view(Rect frame) {
    return std::make_shared<FakeEffectView>("effect_view", take_id(), frame, events);
}

std::shared_ptr<ImageView> FakePlatform::make_image_view(Rect frame) {
    return std::make_shared<FakeImageView>("image_view", take_id(), frame, events);
}

std::shared_ptr<TextField> FakePlatform::make_label(const std::string& text) {
    // The false makes the field not editable, so type_and_commit throws on a label.
    return std::make_shared<FakeTextField>("label", take_id(), Rect{}, events, false, text);
}

std::shared_ptr<TextField> FakePlatform::make_text_field(Rect frame) {
    return std::make_shared<FakeTextField>("text_field", take_id(), frame, events, true, "");
}

std::shared_ptr<Button> FakePlatform::make_button(Rect frame) {
    return std::make_shared<FakeButton>("button", take_id(), frame, events);
}

std::shared_ptr<Slider> FakePlatform::make_slider(Rect frame) {
    return std::make_shared<FakeSlider>("slider", take_id(), frame, events);
}

StatusItemRef FakePlatform::make_status_item() {
    auto item = std::make_shared<FakeStatusItem>();
    status_items.push_back(item);
    return item;
}

MenuRef FakePlatform::make_menu(const std::string& title) { return std::make_shared<FakeMenu>(title); }

double FakePlatform::double_for_key(const std::string& key) {
    const auto found = defaults.find(key);
    // A missing key reads like a stored zero; has_default tells them apart.
    if (found == defaults.end()) return 0.0;
    if (const double* number = std::get_if<double>(&found->second)) return *number;
    return 0.0;  // a stored text does not read as a number
}

void FakePlatform::set_double(const std::string& key, double value, StoreDone done) {
    // Noted before the outcome is known, so failed and held stores are in the list too.
    stores.push_back({key, value, loop_clock});
    // The failure is the one of the moment it was asked for, as a real store meets it when it begins.
    auto write = [this, key, value, failure = store_failure, done = std::move(done)] {
        if (!failure) defaults[key] = value;
        if (done) done(failure);
    };
    if (hold_stores) {
        held_stores_.push_back(std::move(write));
        return;
    }
    // Without hold_stores, done has already run when set_double returns.
    write();
}

void FakePlatform::finish_stores() {
    // The list is moved out first, so a store that a done callback asks for while stores are held
    // waits for the next finish_stores and does not disturb this walk.
    auto held = std::move(held_stores_);
    held_stores_.clear();
    for (const auto& write : held) deliver(write);
}

std::optional<std::string> FakePlatform::url_with_string(const std::string& text) {
    // A scheme, then only characters a URL may hold (anything else must come percent-encoded).
    const auto colon = text.find(':');
    // The scheme needs at least one character and must begin with a letter: "x-y:z" passes, while
    // ":z" and "9x:z" do not.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    for (const char c : text)
        if (!is_url_character(static_cast<unsigned char>(c))) return std::nullopt;
    return text;
}

bool FakePlatform::open_url(const std::string& url) {
    opened_urls.push_back(url);
    return open_url_answer;
}

std::vector<std::shared_ptr<FakeWindow>> FakePlatform::live_windows() const {
    std::vector<std::shared_ptr<FakeWindow>> live;
    for (const auto& weak : windows_)
        if (auto window = weak.lock()) live.push_back(window);
    return live;
}

std::vector<std::shared_ptr<FakeAudioPlayer>> FakePlatform::live_players() const {
    std::vector<std::shared_ptr<FakeAudioPlayer>> live;
    for (const auto& weak : players_)
        if (auto player = weak.lock()) live.push_back(player);
    return live;
}

}  // namespace purrl::platform::fake
