#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/callback_guard.h"
#include "platform/qt/qt_audio.h"
#include "platform/qt/qt_desktop_events.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_screen_image.h"
#include "platform/qt/qt_status_item.h"
#include "platform/qt/qt_timers.h"
#include "platform/qt/qt_views.h"
#include "platform/qt/qt_window.h"

namespace purrl::platform {
namespace qt {
namespace {

double seconds_of(auto duration) { return std::chrono::duration<double>(duration).count(); }

// After the settings window is up, well before the first cat at 2 s.
constexpr int MEDIA_WARM_UP_DELAY_MS = 300;

class QtPlatform final : public Platform {
public:
    QtPlatform(int& argc, char** argv)
        : application_(argc, argv),
          settings_(QStringLiteral("Purrl"), QStringLiteral("Purrl")),
          key_window_(std::make_shared<QPointer<QWidget>>()) {
        // The settings window's close button only hides it; the program ends by its menu.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void set_activation_policy_regular() override {}  // the settings window gives the taskbar entry

    void set_application_icon_image(ImageRef image) override {
        if (const auto* picture = dynamic_cast<const QtImage*>(image.get())) {
            QApplication::setWindowIcon(icon_from_picture(*picture->picture()));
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
        settings_.sync();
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

    std::optional<Rect> main_screen_frame() override {
        const QRect primary = primary_screen_rect();
        if (primary.isEmpty()) return std::nullopt;
        return from_qt_global(primary);
    }

    ImageRef load_image(const std::string& path) override { return load_qt_image(path); }

    ImageRef load_image_for_screen(const std::string& path, const std::string& double_path) override {
        // The densest screen: the overlay may be put on any of them.
        return load_qt_image_for_screen(path, double_path, qApp->devicePixelRatio());
    }

    AudioPlayerRef make_audio_player(const std::string& path) override { return std::make_shared<QtAudioPlayer>(path); }

    WindowRef make_window(Rect content_rect, WindowStyle style) override {
        return std::make_shared<QtWindow>(content_rect, style, key_window_);
    }
    ViewRef make_view(Rect frame) override { return std::make_shared<QtPlainView>(frame); }
    std::shared_ptr<EffectView> make_effect_view(Rect frame) override { return std::make_shared<QtEffectView>(frame); }
    std::shared_ptr<ImageView> make_image_view(Rect frame) override { return std::make_shared<QtImageView>(frame); }
    std::shared_ptr<TextField> make_label(const std::string& text) override { return QtTextField::label(text); }
    std::shared_ptr<TextField> make_text_field(Rect frame) override { return QtTextField::field(frame); }
    std::shared_ptr<Button> make_button(Rect frame) override { return std::make_shared<QtButton>(frame); }
    std::shared_ptr<Slider> make_slider(Rect frame) override { return std::make_shared<QtSlider>(frame); }

    StatusItemRef make_status_item() override { return std::make_shared<QtStatusItem>(); }
    MenuRef make_menu(const std::string& title) override { return std::make_shared<QtMenu>(title); }

    bool has_default(const std::string& key) override { return settings_.contains(QString::fromStdString(key)); }

    double double_for_key(const std::string& key) override {
        bool number = false;
        const double value = settings_.value(QString::fromStdString(key)).toDouble(&number);
        return number ? value : 0.0;
    }

    void set_double(const std::string& key, double value) override {
        settings_.setValue(QString::fromStdString(key), value);
        settings_.sync();
    }

    std::optional<std::string> url_with_string(const std::string& text) override {
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
        return text;
    }

    bool open_url(const std::string& url) override {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
    }

private:
    // Declared first, destroyed last: everything below needs the application.
    QApplication application_;
    QSettings settings_;
    KeyWindow key_window_;
    DesktopEvents events_;
    TimerRegistry timers_;
};

}  // namespace
}  // namespace qt

std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv) {
    // The walking cat repaints small areas sixty times a second, each overlapping the last. Over
    // shared memory Qt must wait for the X server before every such repaint; sending the few
    // pixels over the socket costs a third less.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    // Without a session bus, libdbus (asked by Qt itself) would start one through the X display
    // that outlives us. No bus is a normal state here; keep it that way.
    if (!qt::session_bus_configured()) qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return std::make_unique<qt::QtPlatform>(argc, argv);
}

}  // namespace purrl::platform
