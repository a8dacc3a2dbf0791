// Points, sizes, rectangles and colours of the UI model (points on a 320 x 480 screen).
#pragma once

namespace jc {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
};

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;
    static Color clear() { return {0, 0, 0, 0}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
};

}  // namespace jc
