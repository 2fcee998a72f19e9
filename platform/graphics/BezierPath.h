#pragma once
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

// A path of straight and cubic segments, in points.
class BezierPath {
public:
    struct Element {
        enum class Kind { Move, Line, Curve, Close };
        Kind kind;
        Point p1, p2, p3;  // Move/Line use p1; Curve: control points p1, p2 and end p3
    };

    static BezierPath rect(const Rect& r);
    // A rectangle with corners of `radius` (limited to half the shorter side).
    static BezierPath roundedRect(const Rect& r, double radius);
    static BezierPath oval(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void close();

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The box of every point of the path (control points included).
    Rect bounds() const;
    // The corner radius the path was made with by `roundedRect` (0 otherwise).
    double cornerRadius() const { return cornerRadius_; }

private:
    std::vector<Element> elements_;
    double cornerRadius_ = 0;
};

}  // namespace platform
