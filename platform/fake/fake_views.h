/*
 * Test doubles for the desktop interfaces: a plain setter stores its argument in a field, and a
 * getter outside the interface hands it back to the test. Views, windows and players take a share
 * of one event log, so entries from different objects stand in a single order. The methods that
 * play the user, such as clicking, typing, dragging or choosing a menu item, are not part of the
 * interfaces, so code holding an interface reference alone cannot reach them. Each control
 * combines the common view base with one control interface and adds its own remembered settings.
 */
#pragma once

// Views, windows, menus and players of the test desktop. They do nothing on screen: they remember
// what was asked of them, so a test can look at the state and at the order of events.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace purrl::platform::fake {

class FakePlatform;

// The running list of what happened, shared by every fake object ("window#1 order_out", ...).
using EventLog = std::shared_ptr<std::vector<std::string>>;

// View is a virtual base so that a control interface which also inherits it virtually shares this
// one View, and the overrides here then serve both sides of the derived class.
class FakeView : public virtual View {
public:
    // The kind and id become the name(), so the pair must be unique if a test is to tell two views
    // apart in the log.
    FakeView(std::string kind, int id, Rect frame, EventLog events);
    ~FakeView() override;

    void add_subview(ViewRef subview) override;
    void set_frame(Rect frame) override;
    Rect frame() const override { return frame_; }
    void set_frame_origin(Point origin) override;
    // Stored as given, with no clamping to 0..1, so a test sees the exact value the caller
    // computed, 1.2 included.
    void set_alpha_value(double alpha) override { alpha_ = alpha; }
    // Counts the requests instead of keeping a flag: three calls read as 3, so a test can tell
    // repeated redraws from a single one.
    void set_needs_display() override { ++display_requests_; }
    void set_hidden(bool hidden) override { hidden_ = hidden; }
    // Answers for this view's own flag alone; a hidden parent is not consulted.
    bool is_hidden() const override { return hidden_; }
    void set_wants_layer(bool wants) override { wants_layer_ = wants; }
    // Replaces the whole style. A second call that names just a border puts corner_radius back to
    // its default 0, so callers must pass every part they want kept.
    void set_layer_style(const LayerStyle& style) override { layer_ = style; }

    const std::string& kind() const { return kind_; }
    // Kind "view" and id 3 give "view#3", the form in which the log names objects.
    std::string name() const { return kind_ + "#" + std::to_string(id_); }
    double alpha() const { return alpha_; }
    int display_requests() const { return display_requests_; }
    bool wants_layer() const { return wants_layer_; }
    const LayerStyle& layer() const { return layer_; }
    // A reference to the live list, not a snapshot: copy it to compare the state before and after
    // a step.
    const std::vector<ViewRef>& subviews() const { return subviews_; }
    // Every frame this view was given, in order.
    const std::vector<Rect>& frame_history() const { return frame_history_; }
    // Runs before each change of frame; a test can make it fail.
    Action on_set_frame;

protected:
    // Being const does not stop it from reaching a writable log: the vector sits behind a
    // shared_ptr, whose constness does not extend to what it points at.
    void record(const std::string& what) const;

private:
    std::string kind_;
    int id_;
    Rect frame_;
    double alpha_ = 1.0;
    int display_requests_ = 0;
    bool hidden_ = false;
    bool wants_layer_ = false;
    LayerStyle layer_;
    std::vector<ViewRef> subviews_;
    std::vector<Rect> frame_history_;
    // Each view keeps its own share, so the log still exists while the view's destructor runs,
    // whatever order a test tears things down in.
    EventLog events_;
};

// Takes its constructor from FakeView, so it is built from the same kind, id, frame and log as a
// plain view; the three effect settings start from the initializers below.
class FakeEffectView final : public FakeView, public EffectView {
public:
    using FakeView::FakeView;
    void set_material(Material material) override { material_ = material; }
    void set_blending_mode(BlendingMode mode) override { blending_ = mode; }
    void set_state(EffectState state) override { state_ = state; }
    Material material() const { return material_; }
    BlendingMode blending_mode() const { return blending_; }
    EffectState state() const { return state_; }

private:
    // A test reads these starting values when no setter was called, so finding one of them does
    // not prove that the code under test chose it.
    Material material_ = Material::UnderWindowBackground;
    BlendingMode blending_ = BlendingMode::WithinWindow;
    EffectState state_ = EffectState::FollowsWindow;
};

class FakeImageView final : public FakeView, public ImageView {
public:
    using FakeView::FakeView;
    void set_image(ImageRef image) override { image_ = std::move(image); }
    // Only the mode is remembered: neither the frame nor the image's own size changes, so a test
    // checks the request and not a scaled result.
    void set_image_scaling(ImageScaling scaling) override { scaling_ = scaling; }
    const ImageRef& image() const { return image_; }
    ImageScaling scaling() const { return scaling_; }

private:
    ImageRef image_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
};

// One class serves both labels and input fields. Which of the two it is gets settled in the
// constructor, as the interface has no setter for it here.
class FakeTextField final : public FakeView, public TextField {
public:
    // Needs its own constructor, where the other controls inherit FakeView's, because the editable
    // flag and the first text come in with it.
    FakeTextField(std::string kind, int id, Rect frame, EventLog events, bool editable, std::string text);
    void set_font_size(double points) override { font_size_ = points; }
    void set_text_color(Color color) override { color_ = color; }
    void set_alignment(TextAlignment alignment) override { alignment_ = alignment; }
    // Stores the text without running the action, so code that corrects the field from inside its
    // own action does not call itself again.
    void set_string_value(const std::string& text) override { text_ = text; }
    std::string string_value() const override { return text_; }
    void set_selectable(bool selectable) override { selectable_ = selectable; }
    void set_tool_tip(const std::string& tip) override { tool_tip_ = tip; }
    void set_sends_action_on_end_editing(bool sends) override { sends_on_end_editing_ = sends; }
    // There is one slot: a second action replaces the first rather than joining it.
    void set_action(Action action) override { action_ = std::move(action); }

    bool editable() const { return editable_; }
    double font_size() const { return font_size_; }
    Color text_color() const { return color_; }
    TextAlignment alignment() const { return alignment_; }
    bool selectable() const { return selectable_; }
    const std::string& tool_tip() const { return tool_tip_; }
    bool sends_action_on_end_editing() const { return sends_on_end_editing_; }
    // Shows whether anything is wired up without handing out the action; to run it, a test goes
    // through type_and_commit.
    bool has_action() const { return static_cast<bool>(action_); }
    // The user types a text and presses Return.
    void type_and_commit(const std::string& text);

private:
    bool editable_;
    std::string text_;
    double font_size_ = 13;
    Color color_ = Color::label();
    TextAlignment alignment_ = TextAlignment::Left;
    bool selectable_ = false;
    std::string tool_tip_;
    bool sends_on_end_editing_ = false;
    Action action_;
};

// Covers push buttons and checkboxes alike; the stored button type tells them apart.
class FakeButton final : public FakeView, public Button {
public:
    using FakeView::FakeView;
    void set_title(const std::string& title) override { title_ = title; }
    std::string title() const override { return title_; }
    void set_bordered(bool bordered) override { bordered_ = bordered; }
    void set_button_type(ButtonType type) override { type_ = type; }
    ControlState state() const override { return state_; }
    // A change made by the program, so the action does not run. A test that wants the action as
    // well uses click().
    void set_state(ControlState state) override { state_ = state; }
    void set_action(Action action) override { action_ = std::move(action); }

    bool bordered() const { return bordered_; }
    ButtonType button_type() const { return type_; }
    bool has_action() const { return static_cast<bool>(action_); }
    // The user clicks: a checkbox flips its state first, then the action arrives.
    void click();

private:
    std::string title_;
    bool bordered_ = true;
    ButtonType type_ = ButtonType::MomentaryPushIn;
    ControlState state_ = ControlState::Off;
    Action action_;
};

// Keeps the value and whether the knob is held as separate facts, so a test can play a drag as
// several hold_at steps closed by let_go, or a single jump with drag_to.
class FakeSlider final : public FakeView, public Slider {
public:
    using FakeView::FakeView;
    void set_min_value(double value) override { min_ = value; }
    void set_max_value(double value) override { max_ = value; }
    // Not clamped to the range, nor is the value adjusted when the range changes later: with 0 to
    // 1 set, storing 5 reads back as 5, which exposes a caller that computes out of range.
    void set_double_value(double value) override { value_ = value; }
    double double_value() const override { return value_; }
    void set_continuous(bool continuous) override { continuous_ = continuous; }
    // An action can ask this while it runs to tell a step of a drag under way from a finished
    // move.
    bool is_held() const override { return held_; }
    void set_action(Action action) override { action_ = std::move(action); }

    double min_value() const { return min_; }
    double max_value() const { return max_; }
    bool continuous() const { return continuous_; }
    // The user moves the knob to a value in one step, not held: a click on the track, a key.
    void drag_to(double value);
    // A step of a drag that goes on: the knob is still held.
    void hold_at(double value);
    // The end of a drag.
    void let_go();

private:
    double min_ = 0;
    double max_ = 1;
    double value_ = 0;
    bool continuous_ = false;
    bool held_ = false;
    Action action_;
};

// Not a FakeView, so it carries its own id, name and share of the log. Being on the screen and
// being key are plain flags that a test can read at any moment.
class FakeWindow final : public Window {
public:
    FakeWindow(int id, Rect content_rect, WindowStyle style, EventLog events);
    ~FakeWindow() override;

    void set_title(const std::string& title) override { title_ = title; }
    void set_opaque(bool opaque) override { opaque_ = opaque; }
    void set_background_color(Color color) override { background_ = color; }
    void set_has_shadow(bool shadow) override { has_shadow_ = shadow; }
    void set_titlebar_appears_transparent(bool transparent) override { titlebar_transparent_ = transparent; }
    void set_title_hidden(bool hidden) override { title_hidden_ = hidden; }
    void set_movable_by_window_background(bool movable) override { movable_by_background_ = movable; }
    void set_level(WindowLevel level) override { level_ = level; }
    void set_collection_behavior(CollectionBehavior behavior) override { behavior_ = behavior; }
    void set_hides_on_deactivate(bool hides) override { hides_on_deactivate_ = hides; }
    void set_ignores_mouse_events(bool ignores) override { ignores_mouse_ = ignores; }
    // Replaces the earlier content view; the window's frame is left alone.
    void set_content_view(ViewRef view) override { content_ = std::move(view); }
    ViewRef content_view() const override { return content_; }
    void center() override;
    void make_key_and_order_front() override;
    void order_front_regardless() override;
    void order_out() override;
    bool is_visible() const override { return visible_; }
    Rect frame() const override { return frame_; }

    std::string name() const { return "window#" + std::to_string(id_); }
    const WindowStyle& style() const { return style_; }
    const std::string& title() const { return title_; }
    bool opaque() const { return opaque_; }
    Color background() const { return background_; }
    bool has_shadow() const { return has_shadow_; }
    bool titlebar_transparent() const { return titlebar_transparent_; }
    bool title_hidden() const { return title_hidden_; }
    bool movable_by_background() const { return movable_by_background_; }
    WindowLevel level() const { return level_; }
    const CollectionBehavior& collection_behavior() const { return behavior_; }
    bool hides_on_deactivate() const { return hides_on_deactivate_; }
    bool ignores_mouse_events() const { return ignores_mouse_; }
    bool is_key() const { return key_; }
    bool was_centered() const { return centered_; }
    // What the content view's subviews showed when the window first went on the screen.
    struct ShownView {
        // Copies of the values, not references to the views, so an animation that runs after the
        // first showing cannot alter what is recorded here.
        Rect frame;
        double alpha;
        bool hidden;
    };
    const std::vector<ShownView>& first_shown() const { return first_shown_; }
    // The user drags the window somewhere else.
    void move_to(Point origin) { frame_.origin = origin; }
    // The user closes the window with its close button: it only goes off the screen.
    void close() { visible_ = false; key_ = false; }

private:
    void go_on_screen(const char* how);

    int id_;
    Rect frame_;
    WindowStyle style_;
    EventLog events_;
    // An empty first_shown_ could not stand in for this flag: a window without subviews gives an
    // empty list on its first showing too.
    bool shown_once_ = false;
    std::vector<ShownView> first_shown_;
    std::string title_;
    bool opaque_ = true;
    Color background_ = Color::white();
    bool has_shadow_ = true;
    bool titlebar_transparent_ = false;
    bool title_hidden_ = false;
    bool movable_by_background_ = false;
    WindowLevel level_ = WindowLevel::Normal;
    CollectionBehavior behavior_;
    // Starts true, so a window that must stay up when the program loses focus has to turn it off
    // explicitly, and a test can see that it did.
    bool hides_on_deactivate_ = true;
    bool ignores_mouse_ = false;
    ViewRef content_;
    // Kept apart from key_ because a window can be on the screen without having the keyboard.
    // close() clears both, since a window off the screen must not stay key.
    bool visible_ = false;
    bool key_ = false;
    bool centered_ = false;
};

// Carries paths and a size but opens no file, so tests can use paths that do not exist.
class FakeImage final : public Image {
public:
    // The size comes from the caller, not from the file. Leaving out double_path means there is no
    // twice-size copy, which double_path() reports as an empty string.
    FakeImage(std::string path, Size size, std::string double_path = {})
        : path_(std::move(path)), double_path_(std::move(double_path)), size_(size) {}
    Size size() const override { return size_; }
    // Changes the image object itself, so another holder of the same image sees the new size as
    // well.
    void set_size(Size size) override { size_ = size; }
    const std::string& path() const { return path_; }
    // The twice-size copy it was loaded with, if any.
    const std::string& double_path() const { return double_path_; }

private:
    std::string path_;
    std::string double_path_;
    Size size_;
};

// Makes no sound and has no clock: the playing flag reflects the calls made, and a recording does
// not reach its end by itself.
class FakeAudioPlayer final : public AudioPlayer {
public:
    FakeAudioPlayer(int id, std::string path, EventLog events);
    ~FakeAudioPlayer() override;
    void set_volume(double volume) override;
    void play() override;
    void pause() override;

    std::string name() const { return "player#" + std::to_string(id_); }
    const std::string& path() const { return path_; }
    double volume() const { return volume_; }
    bool playing() const { return playing_; }

private:
    int id_;
    std::string path_;
    EventLog events_;
    double volume_ = 1.0;
    bool playing_ = false;
};

// Stands for an item or a separator. A separator has a null item, so check the flag before
// following the pointer.
struct FakeMenuEntry {
    bool separator = false;
    // The title lives in the item and not in the entry, so a later set_title on the item shows up
    // here without touching the menu.
    std::shared_ptr<MenuItem> item;
    std::string key_equivalent;
    Action action;
};

class FakeMenuItem final : public MenuItem {
public:
    explicit FakeMenuItem(std::string title) : title_(std::move(title)) {}
    void set_title(const std::string& title) override { title_ = title; }
    std::string title() const override { return title_; }

private:
    std::string title_;
};

class FakeMenu final : public Menu {
public:
    explicit FakeMenu(std::string title) : title_(std::move(title)) {}
    MenuItemRef add_item(const std::string& title, Action action, const std::string& key_equivalent) override;
    // The values go by position: separator, item, key equivalent, action. Reordering or inserting
    // fields in FakeMenuEntry means changing this line too.
    void add_separator() override { entries_.push_back(FakeMenuEntry{true, nullptr, "", nullptr}); }

    const std::string& title() const { return title_; }
    // Adding to the menu may move the entries, so do not keep a reference to one across add_item
    // or add_separator.
    const std::vector<FakeMenuEntry>& entries() const { return entries_; }
    // The titles top to bottom, "-" for a separator.
    std::vector<std::string> titles() const;
    // The user chooses the item with this title.
    void choose(const std::string& title);

private:
    std::string title_;
    std::vector<FakeMenuEntry> entries_;
};

class FakeStatusItem final : public StatusItem {
public:
    void set_image(ImageRef image) override { image_ = std::move(image); }
    void set_title(const std::string& title) override { title_ = title; }
    void set_tool_tip(const std::string& tip) override { tool_tip_ = tip; }
    void set_menu(MenuRef menu) override { menu_ = std::move(menu); }

    const ImageRef& image() const { return image_; }
    const std::string& title() const { return title_; }
    const std::string& tool_tip() const { return tool_tip_; }
    // Null when no menu was set or when it is not a FakeMenu. The pointer does not own the menu,
    // so fetch it again after set_menu.
    FakeMenu* menu() const { return dynamic_cast<FakeMenu*>(menu_.get()); }

private:
    ImageRef image_;
    std::string title_;
    std::string tool_tip_;
    MenuRef menu_;
};

}  // namespace purrl::platform::fake
