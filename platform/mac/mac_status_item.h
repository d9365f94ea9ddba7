#pragma once

// The menu-bar item and its menu. The status bar keeps the item on show only while we hold it; a
// menu item does not keep its target, so the C++ item holds it, and the menu holds its items.

#import <AppKit/AppKit.h>

#include <vector>

#include "platform/mac/mac_action.h"
#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

class MacMenuItem final : public MenuItem {
public:
    MacMenuItem(const std::string& title, Action action, const std::string& key_equivalent);
    void set_title(const std::string& title) override { [item_.get() setTitle:ns_string(title)]; }
    std::string title() const override { return std_string([item_.get() title]); }
    NSMenuItem* ns_item() const { return item_.get(); }

private:
    Retained<PurrlAction> target_;
    Retained<NSMenuItem> item_;
};

class MacMenu final : public Menu {
public:
    explicit MacMenu(const std::string& title);
    MenuItemRef add_item(const std::string& title, Action action, const std::string& key_equivalent) override;
    void add_separator() override { [menu_.get() addItem:[NSMenuItem separatorItem]]; }
    NSMenu* ns_menu() const { return menu_.get(); }

private:
    Retained<NSMenu> menu_;
    std::vector<MenuItemRef> items_;
};

class MacStatusItem final : public StatusItem {
public:
    MacStatusItem();
    ~MacStatusItem() override;
    MacStatusItem(const MacStatusItem&) = delete;
    MacStatusItem& operator=(const MacStatusItem&) = delete;

    void set_image(ImageRef image) override;
    void set_title(const std::string& title) override { [[item_.get() button] setTitle:ns_string(title)]; }
    void set_tool_tip(const std::string& tip) override { [[item_.get() button] setToolTip:ns_string(tip)]; }
    void set_menu(MenuRef menu) override;

private:
    Retained<NSStatusItem> item_;
    ImageRef image_;
    MenuRef menu_;
};

}  // namespace purrl::platform::mac
