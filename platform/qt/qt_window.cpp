#include "platform/qt/qt_window.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_dispose.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_session.h"

namespace purrl::platform::qt {
namespace {

// The height of the Mac's title bar, which a full-size content view lies beneath. Here the window
// manager draws its title bar outside the window: that strip of the content would stay empty.
constexpr int MAC_TITLE_BAR_HEIGHT = 28;

int hidden_top(const WindowStyle& style) {
    return style.titled && style.full_size_content_view ? MAC_TITLE_BAR_HEIGHT : 0;
}

}  // namespace

QtWindow::QtWindow(Rect content_rect, WindowStyle style, KeyWindow key_window)
    : host_(new WindowHost), style_(style), content_size_(content_rect.size), key_window_(std::move(key_window)) {
    host_->setGeometry(to_qt_global(content_rect).adjusted(0, hidden_top(style_), 0, 0));
    // Titled windows here cannot be resized, like their AppKit originals.
    if (!style_.borderless()) host_->setFixedSize(host_->size());
    apply_flags();
    set_content_view(std::make_shared<QtPlainView>(make_rect(0, 0, content_size_.width, content_size_.height)));
}

QtWindow::~QtWindow() {
    if (content_) content_->detach();
    if (key_window_ && key_window_->data() == host_) *key_window_ = nullptr;
    dispose(host_);
}

void QtWindow::apply_flags() {
    Qt::WindowFlags flags = Qt::Window;
    if (style_.borderless()) {
        flags |= Qt::FramelessWindowHint;
        if (level_ == WindowLevel::ScreenSaverMinusOne) {
            // Above everything: unmanaged, so no window manager can frame, focus, list or stack it.
            flags |=
                Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus;
        }
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style_.closable) flags |= Qt::WindowCloseButtonHint;
        if (level_ == WindowLevel::ScreenSaverMinusOne) flags |= Qt::WindowStaysOnTopHint;
    }
    if (ignores_mouse_) flags |= Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
    if (flags == host_->windowFlags()) return;
    const bool visible = host_->isVisible();
    host_->setWindowFlags(flags);  // hides the window
    created_ = false;
    if (visible) {
        prepare_to_show();
        host_->show();
    }
}

void QtWindow::prepare_to_show() {
    if (created_) return;
    const bool clear = !opaque_ && background_ && background_->alpha < 1.0;
    // A titled window needs a compositor to be translucent: its corners would otherwise be black.
    translucent_ = clear && (style_.borderless() || compositor_active());
    host_->setAttribute(Qt::WA_TranslucentBackground, translucent_);
    if (style_.borderless()) {
        host_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        host_->setAttribute(Qt::WA_X11DoNotAcceptFocus, level_ == WindowLevel::ScreenSaverMinusOne || ignores_mouse_);
    }
    apply_fill();
    // Under Xwayland the compositor gives the clicks over the whole native window to it, and the
    // empty input shape does not change that: show the views in windows of their own size, so
    // clicks anywhere else reach the desktop.
    if (style_.borderless() && level_ == WindowLevel::ScreenSaverMinusOne && ignores_mouse_ && xwayland_session()) {
        host_->follow_views_within(host_->area(), edges_shared_with_other_screens(host_->area()));
    }
    host_->winId();
    // A translucent window the user reads asks for the blur behind it where the compositor has one;
    // elsewhere its materials are drawn nearly opaque, so the text behind does not show through.
    const bool blurred = translucent_ && !ignores_mouse_ && blur_behind_offered();
    if (blurred) ask_for_blur_behind(host_->winId());
    host_->setProperty(BLURRED_BEHIND_PROPERTY, blurred);
    created_ = true;
}

void QtWindow::apply_fill() {
    // A clear colour on a window that could not be made translucent leaves the desktop's colour.
    const bool paints = background_ && (translucent_ || background_->alpha >= 1.0);
    host_->set_fill(paints ? to_qcolor(*background_, host_->palette()) : QColor());
}

void QtWindow::cut_if_needed() {
    // The compositor may have come or gone since the last time.
    if (translucent_ && style_.borderless()) host_->set_shaped(!compositor_active());
}

void QtWindow::set_title(const std::string& title) { host_->setWindowTitle(QString::fromStdString(title)); }

// Translucency is fixed when the native window is made, at the first showing.
void QtWindow::set_opaque(bool opaque) { opaque_ = opaque; }

void QtWindow::set_background_color(Color color) {
    background_ = color;
    if (created_) apply_fill();
}

void QtWindow::set_movable_by_window_background(bool movable) { host_->set_movable_by_background(movable); }

void QtWindow::set_level(WindowLevel level) {
    level_ = level;
    apply_flags();
}

void QtWindow::set_ignores_mouse_events(bool ignores) {
    ignores_mouse_ = ignores;
    host_->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    apply_flags();
}

void QtWindow::set_content_view(ViewRef view) {
    auto content = std::dynamic_pointer_cast<QtView>(view);
    if (!content) return;
    if (content_) content_->detach();
    content_ = std::move(content);
    // The content view always fills the window, as in AppKit.
    content_->set_frame(make_rect(0, 0, content_size_.width, content_size_.height));
    // A window manager's frame is square: so is the content inside it.
    content_->attach_to_window(host_, content_size_.height, hidden_top(style_), !style_.borderless());
    host_->shape_changed();
}

void QtWindow::center() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = host_->frameGeometry().size();
    host_->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void QtWindow::make_key_and_order_front() {
    prepare_to_show();
    cut_if_needed();
    host_->show();
    host_->raise();
    host_->activateWindow();
    if (key_window_) *key_window_ = host_;
}

void QtWindow::order_front_regardless() {
    prepare_to_show();
    cut_if_needed();
    const bool quiet = host_->testAttribute(Qt::WA_ShowWithoutActivating);
    host_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    host_->show();
    // Without a window manager keeping it on top, a window opened later would cover it.
    host_->raise();
    host_->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void QtWindow::order_out() { host_->hide(); }

bool QtWindow::is_visible() const { return host_->isVisible(); }

Rect QtWindow::frame() const { return from_qt_global(host_->area()); }

}  // namespace purrl::platform::qt
