#include "platform/qt/qt_repaint_nudge.h"

#include <QGuiApplication>
#include <QScreen>
#include <string>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_session.h"
#include "platform/qt/qt_view_piece.h"

namespace purrl::platform::qt {
namespace {

RepaintNudge* current = nullptr;

// The window manager may come up with Xwayland, which our own connection starts: if it has no name
// yet as the program starts, it is asked again a moment later.
constexpr int SECOND_CHECK_MS = 1500;
// Without a name yet, it is asked again at later new windows, a few times.
constexpr int CHECKS = 20;
// Weston pairs a new X window with its surface in its own time: keep drawing for a while.
constexpr int REPEAT_MS = 16;
constexpr int REPEATS = 20;

}  // namespace

RepaintNudge::RepaintNudge() : checks_left_(CHECKS) {
    current = this;
    repeats_.setInterval(REPEAT_MS);
    QObject::connect(&repeats_, &QTimer::timeout, [this] { nudge(); });
    if (!xwayland_session()) return;
    QTimer::singleShot(0, &repeats_, [this] { start_if_needed(); });
    QTimer::singleShot(SECOND_CHECK_MS, &repeats_, [this] { start_if_needed(); });
}

RepaintNudge::~RepaintNudge() {
    current = nullptr;
    delete pixel_.data();
}

void RepaintNudge::after_new_window() {
    if (!current) return;
    current->start_if_needed();
    if (!current->pixel_) return;
    current->repeats_left_ = REPEATS;
    current->nudge();
    current->repeats_.start();
}

void RepaintNudge::start_if_needed() {
    if (pixel_ || checks_left_ <= 0 || !xwayland_session()) return;
    --checks_left_;
    const std::string name = window_manager_name();
    if (!name.empty()) checks_left_ = 0;
    if (name != "Weston WM") return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A piece with no view to show: clear, unmanaged and never in the pointer's way.
    pixel_ = new ViewPiece;
    pixel_->setGeometry(QRect(screen->geometry().topLeft(), QSize(1, 1)));
    pixel_->show();
}

void RepaintNudge::nudge() {
    if (!pixel_ || repeats_left_ <= 0) {
        repeats_.stop();
        return;
    }
    --repeats_left_;
    pixel_->update();
}

}  // namespace purrl::platform::qt
