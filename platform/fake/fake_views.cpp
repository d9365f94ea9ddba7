/*
 * Holds the state of fake views, windows, players and menus, and lets a test play the user on
 * them. Windows and players write their changes to the shared event log under their own name. The
 * user's actions on text fields, buttons and sliders change the state first and then run the
 * stored action through deliver, so the action reads the new value.
 */
#include "platform/fake/fake_views.h"

#include <stdexcept>

#include "platform/process/callback_guard.h"

namespace purrl::platform::fake {

// ---------------------------------------------------------------- views

FakeView::FakeView(std::string kind, int id, Rect frame, EventLog events)
    : kind_(std::move(kind)), id_(id), frame_(frame), events_(std::move(events)) {
    // The history begins with the frame the view was made with, so moves start at the second
    // entry.
    frame_history_.push_back(frame);
}

FakeView::~FakeView() = default;

void FakeView::record(const std::string& what) const {
    // A view may be made without a log and then records nothing; windows and players use theirs
    // unchecked and need one.
    if (events_) events_->push_back(name() + " " + what);
}

void FakeView::add_subview(ViewRef subview) { subviews_.push_back(std::move(subview)); }

void FakeView::set_frame(Rect frame) {
    // Runs before the change, so the hook still sees the old frame. set_frame_origin does not call
    // it.
    if (on_set_frame) on_set_frame();
    frame_ = frame;
    frame_history_.push_back(frame);
}

void FakeView::set_frame_origin(Point origin) {
    frame_.origin = origin;
    frame_history_.push_back(frame_);
}

FakeTextField::FakeTextField(std::string kind, int id, Rect frame, EventLog events, bool editable, std::string text)
    : FakeView(std::move(kind), id, frame, std::move(events)), editable_(editable), text_(std::move(text)) {}

void FakeTextField::type_and_commit(const std::string& text) {
    // Typing into a label is a mistake in the test itself, so it throws before the text changes.
    if (!editable_) throw std::logic_error("typing into a label");
    text_ = text;
    deliver(action_);
}

void FakeButton::click() {
    // Only a switch changes state on a click; other types just run their action.
    if (type_ == ButtonType::Switch) state_ = state_ == ControlState::On ? ControlState::Off : ControlState::On;
    deliver(action_);
}

void FakeSlider::drag_to(double value) {
    held_ = false;
    // Clamped to the slider's range: from 0 to 10, dragging to 12 gives 10 and dragging to -1
    // gives 0.
    value_ = value < min_ ? min_ : (value > max_ ? max_ : value);
    deliver(action_);
}

void FakeSlider::hold_at(double value) {
    // Set before the action runs, so the action can tell a slider still held from one let go.
    held_ = true;
    value_ = value < min_ ? min_ : (value > max_ ? max_ : value);
    deliver(action_);
}

void FakeSlider::let_go() {
    // The value stays where hold_at left it; the action runs once more, now with the slider no
    // longer held.
    held_ = false;
    deliver(action_);
}

// ---------------------------------------------------------------- windows

FakeWindow::FakeWindow(int id, Rect content_rect, WindowStyle style, EventLog events)
    : id_(id), frame_(content_rect), style_(style), events_(std::move(events)) {
    events_->push_back(name() + " created");
}

FakeWindow::~FakeWindow() { events_->push_back(name() + " released"); }

void FakeWindow::center() {
    centered_ = true;
    events_->push_back(name() + " center");
}

void FakeWindow::go_on_screen(const char* how) {
    visible_ = true;
    events_->push_back(name() + " " + how);
    // Later showings are logged but take no new snapshot, so first_shown_ keeps the frame, alpha
    // and hidden state of the content's direct subviews as they were at the first showing. A
    // window first shown without content keeps an empty list.
    if (shown_once_) return;
    shown_once_ = true;
    if (const auto content = std::dynamic_pointer_cast<FakeView>(content_))
        for (const auto& subview : content->subviews())
            if (const auto view = std::dynamic_pointer_cast<FakeView>(subview))
                first_shown_.push_back({view->frame(), view->alpha(), view->is_hidden()});
}

void FakeWindow::make_key_and_order_front() {
    // Only this way of showing makes the window key; order_front_regardless leaves key_ as it was.
    key_ = true;
    go_on_screen("make_key_and_order_front");
}

void FakeWindow::order_front_regardless() { go_on_screen("order_front_regardless"); }

void FakeWindow::order_out() {
    visible_ = false;
    // A window taken off the screen gives up being key, and showing it by order_front_regardless
    // does not bring that back.
    key_ = false;
    events_->push_back(name() + " order_out");
}

// ---------------------------------------------------------------- sound

FakeAudioPlayer::FakeAudioPlayer(int id, std::string path, EventLog events)
    : id_(id), path_(std::move(path)), events_(std::move(events)) {
    events_->push_back(name() + " created " + path_);
}

FakeAudioPlayer::~FakeAudioPlayer() { events_->push_back(name() + " released"); }

void FakeAudioPlayer::set_volume(double volume) {
    volume_ = volume;
    events_->push_back(name() + " set_volume");
}

void FakeAudioPlayer::play() {
    playing_ = true;
    events_->push_back(name() + " play");
}

void FakeAudioPlayer::pause() {
    playing_ = false;
    events_->push_back(name() + " pause");
}

// ---------------------------------------------------------------- menus

MenuItemRef FakeMenu::add_item(const std::string& title, Action action, const std::string& key_equivalent) {
    auto item = std::make_shared<FakeMenuItem>(title);
    // The entry and the caller share one item, so titles and choose read the title it has when
    // they are called.
    entries_.push_back(FakeMenuEntry{false, item, key_equivalent, std::move(action)});
    return item;
}

std::vector<std::string> FakeMenu::titles() const {
    std::vector<std::string> titles;
    for (const auto& entry : entries_) titles.push_back(entry.separator ? "-" : entry.item->title());
    return titles;
}

// When several items share a title, only the first one's action runs. Separators are passed over,
// and a title that is not found throws, so a test cannot go on as if it had chosen something.
void FakeMenu::choose(const std::string& title) {
    for (const auto& entry : entries_) {
        if (!entry.separator && entry.item->title() == title) {
            deliver(entry.action);
            return;
        }
    }
    throw std::logic_error("no menu item titled " + title);
}

}  // namespace purrl::platform::fake
