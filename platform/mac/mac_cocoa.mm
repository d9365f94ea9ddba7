#include "platform/mac/mac_cocoa.h"

namespace purrl::platform::mac {

NSString* ns_string(const std::string& text) {
    NSString* made = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
    return [made autorelease];
}

std::string std_string(NSString* text) {
    if (text == nil) return {};
    const char* bytes = [text UTF8String];
    return bytes ? std::string(bytes) : std::string();
}

NSRect ns_rect(Rect rect) { return NSMakeRect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height); }

Rect from_ns_rect(NSRect rect) {
    return make_rect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

NSColor* ns_color(Color color) {
    const CGFloat alpha = color.alpha;
    switch (color.kind) {
        case Color::Kind::Clear: return [NSColor clearColor];
        case Color::Kind::White: return [[NSColor whiteColor] colorWithAlphaComponent:alpha];
        case Color::Kind::Black: return [[NSColor blackColor] colorWithAlphaComponent:alpha];
        case Color::Kind::Label: return [[NSColor labelColor] colorWithAlphaComponent:alpha];
        case Color::Kind::SecondaryLabel: return [[NSColor secondaryLabelColor] colorWithAlphaComponent:alpha];
    }
    return [NSColor clearColor];
}

}  // namespace purrl::platform::mac
