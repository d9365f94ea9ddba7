#pragma once

// Points, origin at the bottom left, y upwards: the coordinates every view and window uses.

namespace purrl::platform {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;
};

inline Rect make_rect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

// White or black with an alpha component, the clear colour, or one of the desktop's label colours.
struct Color {
    enum class Kind { Clear, White, Black, Label, SecondaryLabel };
    Kind kind = Kind::Clear;
    double alpha = 1.0;

    static Color clear() { return {Kind::Clear, 0.0}; }
    static Color white(double alpha = 1.0) { return {Kind::White, alpha}; }
    static Color black(double alpha = 1.0) { return {Kind::Black, alpha}; }
    static Color label(double alpha = 1.0) { return {Kind::Label, alpha}; }
    static Color secondary_label(double alpha = 1.0) { return {Kind::SecondaryLabel, alpha}; }
    Color with_alpha(double a) const { return {kind, a}; }
    bool operator==(const Color&) const = default;
};

// A view's layer: rounded corners, fill, border and a soft shadow.
struct LayerStyle {
    double corner_radius = 0;
    Color background = Color::clear();
    double border_width = 0;
    Color border_color = Color::clear();
    double shadow_opacity = 0;
    double shadow_radius = 0;
    bool operator==(const LayerStyle&) const = default;
};

}  // namespace purrl::platform
