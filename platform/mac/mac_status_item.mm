#include "platform/mac/mac_status_item.h"

#include "platform/mac/mac_media.h"

namespace purrl::platform::mac {

MacMenuItem::MacMenuItem(const std::string& title, Action action, const std::string& key_equivalent)
    : target_(Retained<PurrlAction>::adopt([[PurrlAction alloc] initWithAction:std::move(action)])),
      item_(Retained<NSMenuItem>::adopt([[NSMenuItem alloc] initWithTitle:ns_string(title)
                                                                   action:@selector(perform:)
                                                            keyEquivalent:ns_string(key_equivalent)])) {
    [item_.get() setTarget:target_.get()];
}

MacMenu::MacMenu(const std::string& title)
    : menu_(Retained<NSMenu>::adopt([[NSMenu alloc] initWithTitle:ns_string(title)])) {
    // Our items are always enabled; AppKit would otherwise ask each target whether it is.
    [menu_.get() setAutoenablesItems:NO];
}

MenuItemRef MacMenu::add_item(const std::string& title, Action action, const std::string& key_equivalent) {
    auto item = std::make_shared<MacMenuItem>(title, std::move(action), key_equivalent);
    [menu_.get() addItem:item->ns_item()];
    items_.push_back(item);
    return item;
}

MacStatusItem::MacStatusItem()
    : item_(Retained<NSStatusItem>::retain(
          [[NSStatusBar systemStatusBar] statusItemWithLength:NSVariableStatusItemLength])) {}

MacStatusItem::~MacStatusItem() { [[NSStatusBar systemStatusBar] removeStatusItem:item_.get()]; }

void MacStatusItem::set_image(ImageRef image) {
    const auto* ours = dynamic_cast<const MacImage*>(image.get());
    [[item_.get() button] setImage:ours ? ours->ns_image() : nil];
    image_ = std::move(image);
}

void MacStatusItem::set_menu(MenuRef menu) {
    const auto* ours = dynamic_cast<const MacMenu*>(menu.get());
    [item_.get() setMenu:ours ? ours->ns_menu() : nil];
    menu_ = std::move(menu);
}

}  // namespace purrl::platform::mac
