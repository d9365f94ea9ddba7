/*
 * Wraps Qt's tray icon, menu and entries behind the platform interfaces. A status item shares its
 * menu, and the menu shares the items it hands out, so a caller may drop its handles.
 */
#pragma once

// The tray icon and its menu.

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace purrl::platform::qt {

class QtMenuItem final : public MenuItem {
public:
    explicit QtMenuItem(QAction* action) : action_(action) {}
    void set_title(const std::string& title) override;
    std::string title() const override { return title_; }
    void set_from(const std::string& title) { title_ = title; }

private:
    // Guarded, because a caller's handle may outlive the action.
    QPointer<QAction> action_;
    // The title as given; the action's own text has its ampersands doubled.
    std::string title_;
};

class QtMenu final : public Menu {
public:
    explicit QtMenu(const std::string& title);
    ~QtMenu() override;
    MenuItemRef add_item(const std::string& title, Action action, const std::string& key_equivalent) override;
    void add_separator() override;
    QMenu* menu() const { return menu_; }

private:
    // Handed to dispose() by the destructor; menu() only lends it.
    QMenu* menu_;
    std::vector<std::shared_ptr<QtMenuItem>> items_;
};

class QtStatusItem final : public StatusItem {
public:
    QtStatusItem();
    ~QtStatusItem() override;
    void set_image(ImageRef image) override;
    void set_title(const std::string& title) override;
    void set_tool_tip(const std::string& tip) override;
    void set_menu(MenuRef menu) override;

private:
    void show_icon(const QIcon& icon);

    QSystemTrayIcon* tray_;
    std::shared_ptr<QtMenu> menu_;
};

}  // namespace purrl::platform::qt
