#include "platform/qt/qt_platform.h"

#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/process/callback_guard.h"
#include "platform/desktop_notices.h"
#include "platform/qt/qt_audio.h"
#include "platform/qt/qt_desktop_events.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_platform_choice.h"
#include "platform/qt/qt_repaint_nudge.h"
#include "platform/qt/qt_request_listener.h"
#include "platform/qt/qt_session.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/settings/store_worker.h"
#include "platform/qt/qt_screen_image.h"
#include "platform/qt/qt_status_item.h"
#include "platform/qt/qt_timers.h"
#include "platform/qt/qt_user_environment.h"
#include "platform/qt/qt_views.h"
#include "platform/qt/qt_window.h"
#include "platform/process/termination_signals.h"

namespace purrl::platform {
namespace qt {
namespace {

double seconds_of(auto duration) { return std::chrono::duration<double>(duration).count(); }

// After the settings window is up, well before the first cat at 2 s.
constexpr int MEDIA_WARM_UP_DELAY_MS = 300;
constexpr int TRAY_GRACE_MS = 5000;

class QtPlatform final : public Platform {
public:
    QtPlatform(int& argc, char** argv, const std::filesystem::path& settings_file)
        : application_(argc, argv),
          settings_(settings_file),
          store_worker_([this](const std::string& key, double value) { return settings_.store(key, value); },
                        [](std::function<void()> work) {
                            QMetaObject::invokeMethod(
                                QCoreApplication::instance(), [work = std::move(work)] { deliver(work); },
                                Qt::QueuedConnection);
                        }),
          key_window_(std::make_shared<QPointer<QWidget>>()) {
        // The settings window's close button only hides it; the program ends by its menu.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void set_activation_policy_regular() override {}  // the settings window gives the taskbar entry

    void set_application_icon_image(ImageRef image) override {
        if (const auto* picture = dynamic_cast<const QtImage*>(image.get())) {
            QApplication::setWindowIcon(icon_for(*picture));
        }
    }

    void activate_ignoring_other_apps() override {
        QWidget* window = key_window_->data();
        if (!window) window = QApplication::activeWindow();
        if (!window || !window->isVisible()) return;
        window->raise();
        window->activateWindow();
    }

    int run(Action did_finish_launching) override {
        QTimer::singleShot(0, &application_, [launched = std::move(did_finish_launching)] { deliver(launched); });
        // The media framework takes most of a second to come up. Bring it up before the first cat, so
        // that cost is not paid with the cat standing still at the edge of the screen.
        QTimer::singleShot(MEDIA_WARM_UP_DELAY_MS, &application_, [] { deliver(warm_up_media); });
        return QApplication::exec();
    }

    void terminate() override {
        // Takes its socket file away. Not destroyed: this may run inside one of its own callbacks.
        if (requests_) requests_->stop();
        // The last volume the user chose is written before the end, never cut off half way.
        store_worker_.finish();
        std::fflush(nullptr);
        // At once: unwinding the event loop and tearing Qt down could stall on the audio threads.
        std::_Exit(EXIT_SUCCESS);
    }

    double wall_now() override { return seconds_of(std::chrono::system_clock::now().time_since_epoch()); }
    double monotonic_now() override { return seconds_of(std::chrono::steady_clock::now().time_since_epoch()); }

    TimerRef schedule_timer(double interval, bool repeats, Action fire) override {
        return timers_.schedule(interval, repeats, std::move(fire));
    }

    void observe(SystemEvent event, Action handler) override { events_.observe(event, std::move(handler)); }

    // Read at each appearance's start: the walk stays on the screen the user is on then.
    std::optional<Rect> main_screen_frame() override {
        const QRect screen = pointer_screen_rect();
        if (screen.isEmpty()) return std::nullopt;
        return from_qt_global(screen);
    }

    ImageRef load_image(const std::string& path) override { return load_qt_image(path); }

    ImageRef load_image_for_screen(const std::string& path, const std::string& double_path) override {
        // The densest screen: the overlay may be put on any of them.
        return load_qt_image_for_screen(path, double_path, qApp->devicePixelRatio());
    }

    AudioPlayerRef make_audio_player(const std::string& path) override { return std::make_shared<QtAudioPlayer>(path); }

    WindowRef make_window(Rect content_rect, WindowStyle style) override {
        // A borderless window is the cat's overlay: above everything, placed by us, letting clicks
        // through. Only an X server gives a window all that; a Wayland client would get a plain
        // window wherever the compositor likes, taking every click.
        if (style.borderless() && QGuiApplication::platformName() != QLatin1String("xcb")) {
            throw std::runtime_error("the overlay needs an X server (Xwayland in a Wayland session)");
        }
        return std::make_shared<QtWindow>(content_rect, style, key_window_);
    }
    ViewRef make_view(Rect frame) override { return std::make_shared<QtPlainView>(frame); }
    std::shared_ptr<EffectView> make_effect_view(Rect frame) override { return std::make_shared<QtEffectView>(frame); }
    std::shared_ptr<ImageView> make_image_view(Rect frame) override { return std::make_shared<QtImageView>(frame); }
    std::shared_ptr<TextField> make_label(const std::string& text) override { return QtTextField::label(text); }
    std::shared_ptr<TextField> make_text_field(Rect frame) override { return QtTextField::field(frame); }
    std::shared_ptr<Button> make_button(Rect frame) override { return std::make_shared<QtButton>(frame); }
    std::shared_ptr<Slider> make_slider(Rect frame) override { return std::make_shared<QtSlider>(frame); }

    StatusItemRef make_status_item() override {
        if (!tray_watched_) {
            tray_watched_ = true;
            // A tray may come up a little after us at login; only when none has by then is it missing.
            QTimer::singleShot(TRAY_GRACE_MS, &application_, [] {
                if (!QSystemTrayIcon::isSystemTrayAvailable()) report(Notice::NoTray);
            });
        }
        return std::make_shared<QtStatusItem>();
    }
    MenuRef make_menu(const std::string& title) override { return std::make_shared<QtMenu>(title); }

    bool has_default(const std::string& key) override { return settings_.contains(key); }
    double double_for_key(const std::string& key) override { return settings_.number(key); }
    void set_double(const std::string& key, double value, StoreDone done) override {
        store_worker_.store(key, value, std::move(done));
    }
    std::optional<std::string> defaults_problem() override { return settings_.problem(); }

    std::optional<std::string> url_with_string(const std::string& text) override {
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
        return text;
    }

    bool open_url(const std::string& url) override {
        // The program that opens it is the user's: it gets the user's environment.
        return with_user_environment(
            [&] { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode)); });
    }

    RequestPlace listen_for_requests(const std::vector<std::filesystem::path>& sockets,
                                     std::function<void(Request)> handler) override {
        requests_ = std::make_unique<RequestListener>(sockets, std::move(handler));
        return {requests_->listens() ? requests_->where() : std::filesystem::path(), requests_->problem()};
    }

    void observe_termination_signals(std::function<void(const std::string&)> handler) override {
        const int pipe = termination_signal_pipe();
        if (pipe < 0) return;
        auto* notifier = new QSocketNotifier(pipe, QSocketNotifier::Read, &application_);
        QObject::connect(notifier, &QSocketNotifier::activated, &application_,
                         [pipe, handler = std::move(handler)] { deliver_termination_signals(pipe, handler); });
    }

private:
    // Declared first, destroyed last: everything below needs the application.
    QApplication application_;
    SettingsStore settings_;
    // Writes the settings off the event loop; reads stay on it, as they happen only at launch.
    StoreWorker store_worker_;
    KeyWindow key_window_;
    DesktopEvents events_;
    TimerRegistry timers_;
    RepaintNudge repaint_nudge_;
    std::unique_ptr<RequestListener> requests_;
    bool tray_watched_ = false;
};

}  // namespace
}  // namespace qt

namespace qt {
namespace {

QtMessageHandler toolkit_default_handler = nullptr;

// Qt's errors go to our log as well as to standard error, so that a user's report carries them.
void route_toolkit_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (toolkit_default_handler) toolkit_default_handler(type, context, text);
    if (type == QtFatalMsg) {
        report_toolkit_message(ToolkitSeverity::Fatal, text.toStdString());
        // Qt would abort next. What it cannot go on without (no X server at start, say) is a failed
        // start, not a crash: end with a failure status, the record written.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    } else if (type == QtCriticalMsg) {
        report_toolkit_message(ToolkitSeverity::Error, text.toStdString());
    } else if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"))) {
        // Qt only warns here, then ends the process itself: for us it is the end.
        report_toolkit_message(ToolkitSeverity::Fatal, text.toStdString());
    }
}

}  // namespace
}  // namespace qt

std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, const std::string& desktop_id,
                                           const std::string& window_class, const std::filesystem::path& settings_file) {
    qt::toolkit_default_handler = qInstallMessageHandler(qt::route_toolkit_message);
    // In a Wayland session the overlay runs on Xwayland: only X11 lets a window stay above the others
    // at a place of its choosing and let clicks through. Only the application is meant, as with the
    // event loop below: the programs we start keep the user's environment as it was.
    const bool platform_was_set = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray user_platform = qgetenv("QT_QPA_PLATFORM");
    const qt::PlatformChoice choice =
        qt::choose_platform(user_platform.toStdString(), qt::wayland_session(), &qt::x_display_reachable);
    if (choice.run_on_xcb) qputenv("QT_QPA_PLATFORM", "xcb");
    if (choice.sets_aside_user) report(Notice::RunsOnXForOverlay);
    if (choice.overlay_without_x) report(Notice::OverlayNeedsXwayland);
    // Without a session bus, libdbus (asked by Qt itself) would start one through the X display
    // that outlives us. No bus is a normal state here; keep it that way.
    if (!qt::session_bus_configured()) qt::set_for_this_program("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // X11 takes the window class from the application's name, Wayland and startup notification
    // take the launcher from the desktop file name. Both are read when the first window is made.
    QCoreApplication::setApplicationName(QString::fromStdString(window_class));
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktop_id));
    // Qt's own event loop rather than GLib's: nothing here needs GLib's, and a walk's sixty frames a
    // second each pass through fewer layers. Only the application's loop is meant; the programs we
    // start (the mail application) keep theirs, and the user's own choice stands.
    const bool loop_chosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!loop_chosen) qputenv("QT_NO_GLIB", "1");
    auto platform = std::make_unique<qt::QtPlatform>(argc, argv, settings_file);
    if (!loop_chosen) qunsetenv("QT_NO_GLIB");
    if (choice.run_on_xcb && platform_was_set) qputenv("QT_QPA_PLATFORM", user_platform);
    if (choice.run_on_xcb && !platform_was_set) qunsetenv("QT_QPA_PLATFORM");
    return platform;
}

}  // namespace purrl::platform
