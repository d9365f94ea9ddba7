#pragma once

// What every file of the AppKit desktop shares: keeping Objective-C objects from C++, and turning
// the program's strings, rectangles and colours into AppKit's.
//
// Reference counting is manual (no ARC): the same files are compiled on every Linux run against
// GNUstep, whose runtime has no ARC, and a Mac builds exactly what was checked there. Every object
// this layer makes is kept by one Retained<> and released when that goes; nothing is autoreleased
// except what AppKit's convenience constructors return, which we retain before keeping.

#import <AppKit/AppKit.h>

#include <string>
#include <utility>

#include "platform/platform.h"

namespace purrl::platform::mac {

// One reference to an Objective-C object, held by a C++ object.
template <typename T>
class Retained {
public:
    Retained() = default;
    // Takes over a reference the caller owns (from alloc/init, new or copy).
    static Retained adopt(T* owned) {
        Retained kept;
        kept.object_ = owned;
        return kept;
    }
    // Takes a reference of its own to an object someone else owns (an autoreleased one).
    static Retained retain(T* borrowed) { return adopt([borrowed retain]); }

    Retained(Retained&& other) noexcept : object_(std::exchange(other.object_, nil)) {}
    Retained& operator=(Retained&& other) noexcept {
        if (this != &other) {
            [object_ release];
            object_ = std::exchange(other.object_, nil);
        }
        return *this;
    }
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;
    ~Retained() { [object_ release]; }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nil; }

private:
    T* object_ = nil;
};

NSString* ns_string(const std::string& text);  // autoreleased
std::string std_string(NSString* text);

NSRect ns_rect(Rect rect);
Rect from_ns_rect(NSRect rect);

NSColor* ns_color(Color color);  // autoreleased, or shared

}  // namespace purrl::platform::mac
