/*
 * Plain geometry values whose operations return new values and leave their operands as they were.
 * `Rect` does its edge tests through `minX` to `maxY`, which put the edges in order even when a
 * size is negative, while `isEmpty` counts such a rectangle as empty. `AffineTransform` builds
 * `rotated` and `scaled` on `concat`, where order matters, and `applyTransform` carries a
 * rectangle through a transform. Equality is exact except for transforms, which allow for
 * rounding.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace platform {

// Points, sizes, rectangles, insets and affine transforms in points, with the y axis pointing down
// as on the phone's screen.
struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point& a, const Point& b) = default;
};

struct Size {
    double width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Size& a, const Size& b) = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets& a, const EdgeInsets& b) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // With a negative width the origin is the right edge: x 10 and width -4 span 6 to 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // A point on the right or bottom edge lies outside, as on the platform.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Shared edges count as inside here, unlike for a point, so a rectangle contains itself.
    bool contains(const Rect& r) const {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    // The comparisons are strict: rectangles that only touch, such as 0 to 10 and 10 to 15, do not
    // intersect.
    bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
               minY() < r.maxY();
    }
    Rect intersection(const Rect& r) const {
        // No overlap gives the zero rectangle at the origin, so its position means nothing; test
        // it with `isEmpty`.
        if (!intersects(r)) return {};
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        return {x0, y0, std::min(maxX(), r.maxX()) - x0, std::min(maxY(), r.maxY()) - y0};
    }
    Rect unionWith(const Rect& r) const {
        // An empty side is left out whatever its origin, so a union can be gathered starting from
        // `Rect()`.
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Both sides move, so the size loses twice the inset: 10 by 10 inset by 2 and 3 is 6 by 4.
    // Nothing is clamped: an inset of 6 leaves a width of -2, which `isEmpty` reports, and
    // negative insets grow the rectangle.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect insetBy(const EdgeInsets& in) const {
        return {origin.x + in.left, origin.y + in.top, size.width - in.left - in.right, size.height - in.top - in.bottom};
    }
    friend bool operator==(const Rect& a, const Rect& b) = default;
};

// An affine transform (a b c d tx ty), applied to a point as x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The defaults are the identity, on which `identity` and `isIdentity` rely.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    // The angle is in radians. A quarter turn takes (1, 0) to (0, 1), which is clockwise on screen
    // as y points down.
    static AffineTransform rotation(double angle) {
        double s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `t`.
    AffineTransform concat(const AffineTransform& t) const {
        // Scaling by 2 and then moving by (10, 0) takes (1, 1) to (12, 2); the other order takes
        // it to (22, 2).
        return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
                tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // The rotation comes before this transform, so it turns about the transform's own origin and
    // leaves `tx` and `ty` as they are.
    AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A transform that flattens the plane has no inverse and comes back unchanged, so a caller
        // can't tell this from the result alone. The limit is absolute: a scale of 1e-7 both ways
        // has a determinant of 1e-14 and counts as flat.
        if (std::fabs(det) < 1e-12) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The horizontal scale factor and the rotation angle, as a transform made of both reports them.
    double scaleX() const { return std::sqrt(a * a + b * b); }
    // Lies between -pi and pi, so a rotation by three quarters of a turn reads as minus one
    // quarter.
    double angle() const { return std::atan2(b, a); }

    friend bool operator==(const AffineTransform& l, const AffineTransform& r) {
        // Sines and cosines round, so turning there and back may miss the identity by a last
        // digit; each field may differ by less than 1e-9.
        auto near = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
        return near(l.a, r.a) && near(l.b, r.b) && near(l.c, r.c) && near(l.d, r.d) && near(l.tx, r.tx) &&
               near(l.ty, r.ty);
    }
};

// The smallest rectangle that holds `r` after the transform.
inline Rect applyTransform(const AffineTransform& t, const Rect& r) {
    // A rotation can make any corner the outermost, so all four are needed: 4 by 2 at the origin,
    // turned a quarter, spans x from -2 to 0 and y from 0 to 4.
    Point p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                  t.apply({r.maxX(), r.maxY()})};
    // Starts from a real corner; starting from zero would stretch the result to the origin.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
