// What the program asks of AppKit that GNUstep 0.29 does not have, for the run on GNUstep only,
// never on a Mac. Each method is lent to its AppKit class at load time, and only when GNUstep's
// class does not answer that selector itself: nothing of GNUstep's own is replaced. Each says what
// AppKit does there and what stands in for it here.

#import <AppKit/AppKit.h>

#include <objc/runtime.h>

#include <cstdlib>

// macOS 10.13 (the name; the notification is older): posted when the displays wake from sleep.
// GNUstep never posts it; the program only observes it.
NSString* NSWorkspaceScreensDidWakeNotification = @"NSWorkspaceScreensDidWakeNotification";

@interface PurrlStandInView : NSView
@end
@implementation PurrlStandInView
// AppKit: backs the view with a Core Animation layer. Here the view draws as before, layerless.
- (void)setWantsLayer:(BOOL)wantsLayer {
    (void)wantsLayer;
}
// AppKit: the view's layer once it wants one. Here none, so the layer's corner radius, colours and
// shadow are dropped (messages to nil).
- (CALayer*)layer {
    return nil;
}
@end

@interface PurrlStandInColor : NSColor
@end
@implementation PurrlStandInColor
// AppKit: the colour as a Core Graphics colour. Here none, for the layer that is not there.
- (CGColorRef)CGColor {
    return NULL;
}
@end

@interface PurrlStandInApplication : NSApplication
@end
@implementation PurrlStandInApplication
// AppKit: Regular gives the program a Dock icon and a menu bar. A GNUstep program always has both.
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy {
    return activationPolicy == NSApplicationActivationPolicyRegular;
}
// AppKit (macOS 14): brings the program forward when the user is not busy elsewhere. Here as the
// older call, which GNUstep has.
- (void)activate {
    [self activateIgnoringOtherApps:YES];
}
@end

// The stand-in buttons of the status items, one each, kept for the life of the process.
static NSMutableDictionary* status_buttons;

@interface PurrlStandInStatusItem : NSStatusItem
@end
@implementation PurrlStandInStatusItem
// AppKit: the button that shows the item in the menu bar, owned by the item. GNUstep has no menu
// bar: a button of its own per item takes the image, title and tool tip, and is never on screen.
- (NSStatusBarButton*)button {
    if (status_buttons == nil) status_buttons = [[NSMutableDictionary alloc] init];
    NSValue* key = [NSValue valueWithNonretainedObject:self];
    NSStatusBarButton* button = [status_buttons objectForKey:key];
    if (button == nil) {
        button = [[NSStatusBarButton alloc] initWithFrame:NSMakeRect(0, 0, 22, 22)];
        [status_buttons setObject:button forKey:key];
        [button release];
    }
    return button;
}
@end

@interface PurrlStandInTextField : NSTextField
@end
@implementation PurrlStandInTextField
// AppKit (macOS 10.12): an autoreleased label in the system font, neither editable nor selectable,
// without bezel or background, sized to its text.
+ (instancetype)labelWithString:(NSString*)stringValue {
    NSTextField* label = [[[NSTextField alloc] initWithFrame:NSZeroRect] autorelease];
    [label setStringValue:stringValue];
    [label setFont:[NSFont systemFontOfSize:0]];
    [label setEditable:NO];
    [label setSelectable:NO];
    [label setBezeled:NO];
    [label setBordered:NO];
    [label setDrawsBackground:NO];
    [label sizeToFit];
    return (id)label;
}
@end

@interface PurrlStandInWindow : NSWindow
@end
@implementation PurrlStandInWindow
// AppKit (macOS 10.10): the title bar drawn without its own background, over the content view.
// GNUstep's title bar is the window manager's: it stays as it is.
- (void)setTitlebarAppearsTransparent:(BOOL)transparent {
    (void)transparent;
}
// AppKit (macOS 10.10): hides the title's text. The window manager's title stays.
- (void)setTitleVisibility:(NSWindowTitleVisibility)visibility {
    (void)visibility;
}
@end

namespace {

// A class's own method, from its method list: asking the class itself would initialize it, and
// with it parts of AppKit, before the program starts.
Method own_method(Class kind, SEL selector) {
    unsigned int count = 0;
    Method* methods = class_copyMethodList(kind, &count);
    Method found = nullptr;
    for (unsigned int i = 0; i < count && found == nullptr; ++i) {
        if (sel_isEqual(method_getName(methods[i]), selector)) found = methods[i];
    }
    free(methods);
    return found;
}

bool has_method(Class kind, SEL selector) {
    for (; kind != Nil; kind = class_getSuperclass(kind)) {
        if (own_method(kind, selector) != nullptr) return true;
    }
    return false;
}

void lend(const char* receiver, const char* donor, SEL selector, bool class_method = false) {
    Class to = objc_getClass(receiver);
    Class from = objc_getClass(donor);
    if (class_method) {
        to = object_getClass((id)to);
        from = object_getClass((id)from);
    }
    if (has_method(to, selector)) return;  // GNUstep has it: its own stays
    Method method = own_method(from, selector);
    class_addMethod(to, selector, method_getImplementation(method), method_getTypeEncoding(method));
}

}  // namespace

@interface PurrlStandIns : NSObject
@end
@implementation PurrlStandIns
+ (void)load {
    lend("NSView", "PurrlStandInView", @selector(setWantsLayer:));
    lend("NSView", "PurrlStandInView", @selector(layer));
    lend("NSColor", "PurrlStandInColor", @selector(CGColor));
    lend("NSApplication", "PurrlStandInApplication", @selector(setActivationPolicy:));
    lend("NSApplication", "PurrlStandInApplication", @selector(activate));
    lend("NSStatusItem", "PurrlStandInStatusItem", @selector(button));
    lend("NSTextField", "PurrlStandInTextField", @selector(labelWithString:), true);
    lend("NSWindow", "PurrlStandInWindow", @selector(setTitlebarAppearsTransparent:));
    lend("NSWindow", "PurrlStandInWindow", @selector(setTitleVisibility:));
}
@end
