/*
 * Puts the program's icon and menu in the desktop's tray through QSystemTrayIcon. An image and a
 * title both end in show_icon(), so the last one set is what the tray shows; a title is first
 * painted into a square pixmap. Menu entries hand their clicks to deliver(), and a left click on
 * the icon pops up the same menu that Qt opens as the context menu.
 */
#include "platform/qt/qt_status_item.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include "platform/process/callback_guard.h"
#include "platform/qt/qt_dispose.h"
#include "platform/qt/qt_geometry.h"
#include "platform/qt/qt_image.h"

namespace purrl::platform::qt {
namespace {

// Tray icons are drawn small; this is enough for the largest trays.
constexpr int TITLE_ICON_PIXELS = 64;

QString menu_text(const std::string& title) {
    // A title is text, not a mnemonic.
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Checks whole code points rather than UTF-16 units, so an emoji stored as a surrogate pair is
// looked up as one character. Empty text passes with any valid font.
bool font_draws(const QFont& font, const QString& text) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;
    for (const uint code : text.toUcs4()) {
        if (!raw.supportsCharacter(code)) return false;
    }
    return true;
}

// A cat's head for a title no installed font can draw.
void draw_cat_face(QPainter& painter, const QRectF& box) {
    // The face is laid out on a 16 by 16 grid: in a 64-pixel box s is 4, so the ear tip at (2, 3)
    // lands on pixel (8, 12).
    const double s = box.width() / 16.0;
    auto at = [&](double x, double y) { return box.topLeft() + QPointF(x * s, y * s); };
    QPainterPath head;
    head.moveTo(at(2, 14));
    head.lineTo(at(2, 3));
    head.lineTo(at(5.5, 6));
    head.lineTo(at(10.5, 6));
    head.lineTo(at(14, 3));
    head.lineTo(at(14, 14));
    head.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 0.8 * s));
    painter.setBrush(QColor(245, 170, 70));
    painter.drawPath(head);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(at(5.5, 9.5), 1.0 * s, 1.2 * s);
    painter.drawEllipse(at(10.5, 9.5), 1.0 * s, 1.2 * s);
}

QIcon icon_from_title(const std::string& title) {
    const QString text = QString::fromStdString(title);
    QPixmap pixmap(TITLE_ICON_PIXELS, TITLE_ICON_PIXELS);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Color Emoji"));
    // One character missing from the emoji font sends the whole title to the application's font.
    if (!font_draws(font, text)) font = QGuiApplication::font();
    if (font_draws(font, text)) {
        font.setPixelSize(TITLE_ICON_PIXELS * 3 / 4);
        const double wide = QFontMetricsF(font).horizontalAdvance(text);
        // Text starts at 48 pixels and shrinks in proportion when too wide: 96 pixels across gives
        // 48 * 64 / 96 = 32. The floor of 8 means a very long title still runs past the edges.
        if (wide > TITLE_ICON_PIXELS)
            font.setPixelSize(std::max(8, static_cast<int>(font.pixelSize() * TITLE_ICON_PIXELS / wide)));
        painter.setFont(font);
        painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    } else {
        draw_cat_face(painter, QRectF(0, 0, TITLE_ICON_PIXELS, TITLE_ICON_PIXELS));
    }
    // Painting has to end before the pixmap is handed on, as the painter is still in scope.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

void QtMenuItem::set_title(const std::string& title) {
    title_ = title;
    // The pointer turns null once Qt has deleted the action; a handle kept longer then changes
    // only its own text.
    if (action_) action_->setText(menu_text(title));
}

QtMenu::QtMenu(const std::string& title) : menu_(new QMenu) { menu_->setTitle(menu_text(title)); }

QtMenu::~QtMenu() { dispose(menu_); }

MenuItemRef QtMenu::add_item(const std::string& title, Action action, const std::string& key_equivalent) {
    QAction* entry = menu_->addAction(menu_text(title));
    // The Mac's Command key is Control here.
    if (!key_equivalent.empty())
        entry->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(key_equivalent)));
    // The entry is also the context object, so the connection and its callback go when the entry
    // goes.
    QObject::connect(entry, &QAction::triggered, entry, [action = std::move(action)] { deliver(action); });
    auto item = std::make_shared<QtMenuItem>(entry);
    // The entry already shows the title; this records the plain text, without doubled ampersands,
    // for title().
    item->set_from(title);
    items_.push_back(item);
    return item;
}

void QtMenu::add_separator() { menu_->addSeparator(); }

QtStatusItem::QtStatusItem() : tray_(new QSystemTrayIcon) {
    // A left click opens the menu too, as a click on a Mac status item does.
    QObject::connect(tray_, &QSystemTrayIcon::activated, tray_, [this](QSystemTrayIcon::ActivationReason reason) {
        // The menu is looked up at the click, so a later set_menu() needs no new connection.
        if (reason == QSystemTrayIcon::Trigger && menu_) menu_->menu()->popup(QCursor::pos());
    });
}

QtStatusItem::~QtStatusItem() {
    tray_->hide();
    // The click handler holds this object, so it is cut off before the tray icon goes to
    // dispose().
    QObject::disconnect(tray_, nullptr, nullptr, nullptr);
    dispose(tray_);
}

void QtStatusItem::show_icon(const QIcon& icon) {
    tray_->setIcon(icon);
    tray_->show();
}

void QtStatusItem::set_image(ImageRef image) {
    const auto* picture = dynamic_cast<const QtImage*>(image.get());
    // A null image, or one that is not a QtImage, leaves the current icon in place.
    if (!picture) return;
    show_icon(icon_for(*picture));
}

void QtStatusItem::set_title(const std::string& title) {
    // An empty title would be drawn as a blank icon over the current one.
    if (title.empty()) return;
    show_icon(icon_from_title(title));
}

void QtStatusItem::set_tool_tip(const std::string& tip) { tray_->setToolTip(QString::fromStdString(tip)); }

void QtStatusItem::set_menu(MenuRef menu) {
    // QSystemTrayIcon does not own its context menu, so this reference keeps it alive.
    menu_ = std::dynamic_pointer_cast<QtMenu>(menu);
    tray_->setContextMenu(menu_ ? menu_->menu() : nullptr);
}

}  // namespace purrl::platform::qt
