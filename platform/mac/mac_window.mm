#include "platform/mac/mac_window.h"

#include "platform/mac/mac_views.h"

namespace purrl::platform::mac {
namespace {

NSWindowStyleMask style_mask(WindowStyle style) {
    if (style.borderless()) return NSWindowStyleMaskBorderless | NSWindowStyleMaskNonactivatingPanel;
    NSWindowStyleMask mask = 0;
    if (style.titled) mask |= NSWindowStyleMaskTitled;
    if (style.closable) mask |= NSWindowStyleMaskClosable;
    if (style.full_size_content_view) mask |= NSWindowStyleMaskFullSizeContentView;
    return mask;
}

}  // namespace

MacWindow::MacWindow(Rect content_rect, WindowStyle style) {
    // An NSPanel for the overlay: only a panel can be non-activating.
    Class kind = style.borderless() ? [NSPanel class] : [NSWindow class];
    NSWindow* window = [[kind alloc] initWithContentRect:ns_rect(content_rect)
                                               styleMask:style_mask(style)
                                                 backing:NSBackingStoreBuffered
                                                   defer:NO];
    window_ = Retained<NSWindow>::adopt(window);
    [window setReleasedWhenClosed:NO];
}

MacWindow::~MacWindow() {
    [window_.get() orderOut:nil];
    [window_.get() close];
}

void MacWindow::set_titlebar_appears_transparent(bool transparent) {
    [window_.get() setTitlebarAppearsTransparent:transparent ? YES : NO];
}

void MacWindow::set_title_hidden(bool hidden) {
    [window_.get() setTitleVisibility:hidden ? NSWindowTitleHidden : NSWindowTitleVisible];
}

void MacWindow::set_movable_by_window_background(bool movable) {
    [window_.get() setMovableByWindowBackground:movable ? YES : NO];
}

void MacWindow::set_level(WindowLevel level) {
    [window_.get() setLevel:level == WindowLevel::ScreenSaverMinusOne ? NSScreenSaverWindowLevel - 1
                                                                      : NSNormalWindowLevel];
}

void MacWindow::set_collection_behavior(CollectionBehavior behavior) {
    NSWindowCollectionBehavior flags = NSWindowCollectionBehaviorDefault;
    if (behavior.can_join_all_spaces) flags |= NSWindowCollectionBehaviorCanJoinAllSpaces;
    if (behavior.full_screen_auxiliary) flags |= NSWindowCollectionBehaviorFullScreenAuxiliary;
    if (behavior.stationary) flags |= NSWindowCollectionBehaviorStationary;
    if (behavior.ignores_cycle) flags |= NSWindowCollectionBehaviorIgnoresCycle;
    [window_.get() setCollectionBehavior:flags];
}

void MacWindow::set_content_view(ViewRef view) {
    [window_.get() setContentView:ns_view_of(view)];
    content_ = std::move(view);
}

}  // namespace purrl::platform::mac
