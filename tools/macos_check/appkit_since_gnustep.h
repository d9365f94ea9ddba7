// For the Linux check of platform/mac/ only, never on a Mac: declarations of the AppKit calls
// that the program makes and Debian's GNUstep does not have, with the signatures of Apple's SDK,
// so that a misspelt selector or a wrong type fails here as it would there. Declarations only:
// nothing here is built into anything that runs. Forced in ahead of every file (-include).

#import <AppKit/AppKit.h>

// Core Animation as AppKit's views reach it (the layer calls are in QuartzCore/QuartzCore.h).
#import <QuartzCore/QuartzCore.h>

@interface NSView (PurrlCheckLayers)
- (void)setWantsLayer:(BOOL)wantsLayer;
- (BOOL)wantsLayer;
- (CALayer*)layer;
@end

@interface NSColor (PurrlCheckLayers)
- (CGColorRef)CGColor;
@end

@interface NSApplication (PurrlCheckActivation)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activate;  // macOS 14
@end

// macOS 10.10: the status item's own button.
@interface NSStatusItem (PurrlCheckButton)
- (NSStatusBarButton*)button;
@end

// macOS 10.12: a label in the system font, neither editable nor selectable.
@interface NSTextField (PurrlCheckLabel)
+ (instancetype)labelWithString:(NSString*)stringValue;
@end

// macOS 10.10: the transparent title bar of a window with a full-size content view.
typedef NS_ENUM(NSInteger, NSWindowTitleVisibility) { NSWindowTitleVisible = 0, NSWindowTitleHidden = 1 };
@interface NSWindow (PurrlCheckTitleBar)
- (void)setTitlebarAppearsTransparent:(BOOL)transparent;
- (void)setTitleVisibility:(NSWindowTitleVisibility)visibility;
@end

// macOS 10.12's names for the button types, 10.11's and 10.14's for the materials.
static const NSButtonType NSButtonTypeSwitch = NSSwitchButton;
static const NSButtonType NSButtonTypeMomentaryPushIn = NSMomentaryPushInButton;
enum : NSVisualEffectMaterial {
    NSVisualEffectMaterialHUDWindow = 13,
    NSVisualEffectMaterialUnderWindowBackground = 21,
};

APPKIT_EXPORT NSString* NSWorkspaceScreensDidWakeNotification;

// macOS 10.12's names of the event types.
#define NSEventTypeLeftMouseDragged NSLeftMouseDragged
