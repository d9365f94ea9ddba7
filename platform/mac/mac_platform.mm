#include "platform/mac/mac_platform.h"

#import <AppKit/AppKit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/mac/mac_application.h"
#include "platform/mac/mac_cocoa.h"
#include "platform/process/callback_guard.h"
#include "platform/mac/mac_desktop_events.h"
#include "platform/mac/mac_fd_watch.h"
#include "platform/mac/mac_media.h"
#include "platform/mac/mac_requests.h"
#include "platform/mac/mac_status_item.h"
#include "platform/mac/mac_timers.h"
#include "platform/mac/mac_views.h"
#include "platform/mac/mac_window.h"
#include "platform/settings/store_failure.h"
#include "platform/process/termination_signals.h"

namespace purrl::platform {
namespace mac {
namespace {

double seconds_of(auto duration) { return std::chrono::duration<double>(duration).count(); }

// Where the user defaults of this program are kept, to name it when a store fails.
std::string defaults_file() {
    NSString* domain = [[NSBundle mainBundle] bundleIdentifier];
    if (domain == nil) domain = [[NSProcessInfo processInfo] processName];
    NSString* folder = [NSHomeDirectory() stringByAppendingPathComponent:@"Library/Preferences"];
    return std_string([folder stringByAppendingPathComponent:[domain stringByAppendingPathExtension:@"plist"]]);
}

// One item of a menu, with its key under Command. A nil target sends it to the first responder.
void add_item(NSMenu* menu, const std::string& title, SEL action, NSString* key) {
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:ns_string(title) action:action keyEquivalent:key];
    [menu addItem:item];
    [item release];
}

void add_submenu(NSMenu* bar, NSMenu* menu) {
    NSMenuItem* holder = [[NSMenuItem alloc] initWithTitle:[menu title] action:NULL keyEquivalent:@""];
    [holder setSubmenu:menu];
    [bar addItem:holder];
    [holder release];
}

// The main menu of an ordinary application: the application menu with its one item, and the Edit
// menu, without which no ⌘C or ⌘V reaches a text field (the volume, the donation address).
Retained<NSMenu> main_menu(const MainMenuTitles& titles) {
    auto bar = Retained<NSMenu>::adopt([[NSMenu alloc] initWithTitle:@""]);
    NSMenu* application = [[NSMenu alloc] initWithTitle:@""];
    add_item(application, titles.quit, @selector(terminate:), @"q");
    add_submenu(bar.get(), application);
    [application release];

    NSMenu* edit = [[NSMenu alloc] initWithTitle:ns_string(titles.edit)];
    add_item(edit, titles.cut, @selector(cut:), @"x");
    add_item(edit, titles.copy, @selector(copy:), @"c");
    add_item(edit, titles.paste, @selector(paste:), @"v");
    [edit addItem:[NSMenuItem separatorItem]];
    add_item(edit, titles.select_all, @selector(selectAll:), @"a");
    add_submenu(bar.get(), edit);
    [edit release];
    return bar;
}

// A pool for what the program autoreleases on the main thread outside the event loop (while the
// delegate is being made); the loop keeps pools of its own for each event.
class OuterPool {
public:
    OuterPool() : pool_([[NSAutoreleasePool alloc] init]) {}
    ~OuterPool() { [pool_ drain]; }
    OuterPool(const OuterPool&) = delete;
    OuterPool& operator=(const OuterPool&) = delete;

private:
    NSAutoreleasePool* pool_;
};

class MacPlatform final : public Platform {
public:
    explicit MacPlatform(const MainMenuTitles& titles)
        : application_([NSApplication sharedApplication]),
          delegate_(Retained<PurrlApplicationDelegate>::adopt([[PurrlApplicationDelegate alloc] init])),
          main_menu_(main_menu(titles)) {}

    void set_activation_policy_regular() override {
        [application_ setActivationPolicy:NSApplicationActivationPolicyRegular];
    }

    void set_application_icon_image(ImageRef image) override {
        if (const auto* ours = dynamic_cast<const MacImage*>(image.get())) {
            [application_ setApplicationIconImage:ours->ns_image()];
        }
    }

    // From macOS 14 the old call is deprecated and may leave the settings window behind others.
    void activate_ignoring_other_apps() override {
        if (@available(macOS 14, *)) {
            [application_ activate];
        } else {
            [application_ activateIgnoringOtherApps:YES];
        }
    }

    int run(Action did_finish_launching) override {
        [delegate_.get() setLaunch:std::move(did_finish_launching)];
        [application_ setDelegate:delegate_.get()];
        [application_ setMainMenu:main_menu_.get()];
        [application_ run];
        return EXIT_SUCCESS;
    }

    void terminate() override {
        std::fflush(nullptr);
        [application_ terminate:nil];
    }

    double wall_now() override { return seconds_of(std::chrono::system_clock::now().time_since_epoch()); }
    double monotonic_now() override { return seconds_of(std::chrono::steady_clock::now().time_since_epoch()); }

    TimerRef schedule_timer(double interval, bool repeats, Action fire) override {
        return std::make_shared<MacTimer>(interval, repeats, std::move(fire));
    }

    void observe(SystemEvent event, Action handler) override { events_.observe(event, std::move(handler)); }

    std::optional<Rect> main_screen_frame() override {
        NSScreen* screen = [NSScreen mainScreen];
        if (screen == nil) return std::nullopt;
        return from_ns_rect([screen frame]);
    }

    ImageRef load_image(const std::string& path) override { return load_mac_image(path, {}); }
    ImageRef load_image_for_screen(const std::string& path, const std::string& double_path) override {
        return load_mac_image(path, double_path);
    }
    AudioPlayerRef make_audio_player(const std::string& path) override { return std::make_shared<MacAudioPlayer>(path); }

    WindowRef make_window(Rect content_rect, WindowStyle style) override {
        return std::make_shared<MacWindow>(content_rect, style);
    }
    ViewRef make_view(Rect frame) override { return std::make_shared<MacPlainView>(frame); }
    std::shared_ptr<EffectView> make_effect_view(Rect frame) override { return std::make_shared<MacEffectView>(frame); }
    std::shared_ptr<ImageView> make_image_view(Rect frame) override { return std::make_shared<MacImageView>(frame); }
    std::shared_ptr<TextField> make_label(const std::string& text) override { return MacTextField::label(text); }
    std::shared_ptr<TextField> make_text_field(Rect frame) override { return MacTextField::field(frame); }
    std::shared_ptr<Button> make_button(Rect frame) override { return std::make_shared<MacButton>(frame); }
    std::shared_ptr<Slider> make_slider(Rect frame) override { return std::make_shared<MacSlider>(frame); }

    StatusItemRef make_status_item() override { return std::make_shared<MacStatusItem>(); }
    MenuRef make_menu(const std::string& title) override { return std::make_shared<MacMenu>(title); }

    bool has_default(const std::string& key) override { return [defaults() objectForKey:ns_string(key)] != nil; }
    double double_for_key(const std::string& key) override { return [defaults() doubleForKey:ns_string(key)]; }

    // The user defaults keep the value in memory and write it out themselves: cheap enough to
    // answer at once.
    void set_double(const std::string& key, double value, StoreDone done) override {
        const auto failure = store_default(key, value);
        if (done) done(failure);
    }

    std::optional<StoreFailure> store_default(const std::string& key, double value) {
        [defaults() setDouble:value forKey:ns_string(key)];
        // The one moment a failed store can be seen; macOS says no more than that it failed.
        if ([defaults() synchronize]) return std::nullopt;
        const std::string file = defaults_file();
        if (no_space_left(file)) return StoreFailure{file, true};
        return StoreFailure{file + ": " + why_not_stored(file)};
    }

    std::optional<std::string> url_with_string(const std::string& text) override {
        if ([NSURL URLWithString:ns_string(text)] == nil) return std::nullopt;
        return text;
    }

    bool open_url(const std::string& url) override {
        NSURL* address = [NSURL URLWithString:ns_string(url)];
        return address != nil && [[NSWorkspace sharedWorkspace] openURL:address];
    }

    RequestPlace listen_for_requests(const std::vector<std::filesystem::path>& sockets,
                                     std::function<void(Request)> handler) override {
        // Opening the application again (the Dock, the Finder) asks for the settings, as a second
        // start from a terminal does.
        [delegate_.get() setReopen:[handler] { handler(Request::OpenSettings); }];
        requests_ = std::make_unique<MacRequestListener>(sockets, std::move(handler));
        return {requests_->listens() ? requests_->where() : std::filesystem::path(), requests_->problem()};
    }

    void observe_termination_signals(std::function<void(const std::string&)> handler) override {
        const int pipe = termination_signal_pipe();
        if (pipe < 0) return;
        signals_ = std::make_unique<FdWatch>(pipe, [this, pipe, handler = std::move(handler)] {
            deliver_termination_signals(pipe, handler);
            signals_->wait();
        });
    }

private:
    static NSUserDefaults* defaults() { return [NSUserDefaults standardUserDefaults]; }

    OuterPool pool_;  // made first, drained last
    NSApplication* application_;  // the shared application, which lives as long as the process
    Retained<PurrlApplicationDelegate> delegate_;
    Retained<NSMenu> main_menu_;
    MacDesktopEvents events_;
    std::unique_ptr<MacRequestListener> requests_;
    std::unique_ptr<FdWatch> signals_;  // kept for the life of the process
};

}  // namespace
}  // namespace mac

std::unique_ptr<Platform> make_mac_platform(const MainMenuTitles& titles) {
    return std::make_unique<mac::MacPlatform>(titles);
}

}  // namespace purrl::platform
