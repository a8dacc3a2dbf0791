// Points, sizes, rectangles and colours of the UI model (points on a 320 x 480 screen).
#pragma once

#include <algorithm>

namespace jc {

struct Point {
    double x = 0, y = 0;
    // Equality here and in the types below is exact, with no tolerance: a coordinate computed as
    // 0.1 + 0.2 does not equal 0.3.
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    // The left and top edges belong to the rectangle, the right and bottom ones don't: {0, 0, 10,
    // 10} holds (0, 0) but not (10, 5). Neighbours sharing an edge thus never both claim a point.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Negative sizes count as empty too.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool intersects(const Rect& o) const {
        // Strict comparisons, so rectangles that only touch along an edge don't intersect.
        return !isEmpty() && !o.isEmpty() && x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    Rect intersection(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(maxX(), o.maxX()), b = std::min(maxY(), o.maxY());
        // Without overlap the result is all zeros and carries no position. {0, 0, 10, 10} and {6,
        // 4, 10, 10} overlap in {6, 4, 4, 6}.
        if (r <= l || b <= t)
            return {};
        return {l, t, r - l, b - t};
    }
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
};

// Brace values run top, left, bottom, right, unlike Rect, which starts with x.
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Components run from 0 to 1. Alpha defaults to 1, so a default Color is opaque black, not clear.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;
    static Color clear() { return {0, 0, 0, 0}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color groupTableViewBackground() { return {0.773, 0.8, 0.831, 1}; }
};

}  // namespace jc
