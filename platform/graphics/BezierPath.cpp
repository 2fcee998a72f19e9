/*
 * Builds paths as a flat list of elements and measures them. The shape makers append through
 * moveTo, lineTo, curveTo and close, each shape being one closed outline, and bounds reads the
 * list back. Rounded corners and ovals are made of quarter arcs, each a single cubic curve.
 */
#include "platform/graphics/BezierPath.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double kArc = 0.5522847498;  // control-point distance of a quarter circle of radius 1
}

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) {
    // A radius of 30 on a 100 by 40 rectangle becomes 20, so that neighbouring arcs meet without
    // crossing.
    double rad = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (rad <= 0) return rect(r);
    double k = rad * kArc;
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    BezierPath p;
    p.moveTo({x0 + rad, y0});
    p.lineTo({x1 - rad, y0});
    // Both control points lie on the sides' own lines, so the arc joins them without a kink.
    p.curveTo({x1, y0 + rad}, {x1 - rad + k, y0}, {x1, y0 + rad - k});
    p.lineTo({x1, y1 - rad});
    p.curveTo({x1 - rad, y1}, {x1, y1 - rad + k}, {x1 - rad + k, y1});
    p.lineTo({x0 + rad, y1});
    p.curveTo({x0, y1 - rad}, {x0 + rad - k, y1}, {x0, y1 - rad + k});
    p.lineTo({x0, y0 + rad});
    p.curveTo({x0 + rad, y0}, {x0, y0 + rad - k}, {x0 + rad - k, y0});
    p.close();
    p.cornerRadius_ = rad;
    return p;
}

BezierPath BezierPath::oval(const Rect& r) {
    double rx = r.size.width / 2, ry = r.size.height / 2, cx = r.midX(), cy = r.midY();
    double kx = rx * kArc, ky = ry * kArc;
    BezierPath p;
    p.moveTo({cx + rx, cy});
    p.curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    p.curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    p.curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    p.curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    p.close();
    return p;
}

void BezierPath::moveTo(Point p) { elements_.push_back({Element::Kind::Move, p, {}, {}}); }
void BezierPath::lineTo(Point p) { elements_.push_back({Element::Kind::Line, p, {}, {}}); }
// The end comes first as an argument but is stored last, in p3.
void BezierPath::curveTo(Point end, Point c1, Point c2) { elements_.push_back({Element::Kind::Curve, c1, c2, end}); }
void BezierPath::close() { elements_.push_back({Element::Kind::Close, {}, {}, {}}); }

Rect BezierPath::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point q) {
        // The first point replaces the zeros, which would otherwise stretch the box to the origin.
        if (!any) { x0 = x1 = q.x; y0 = y1 = q.y; any = true; return; }
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    };
    for (const auto& e : elements_) {
        switch (e.kind) {
            case Element::Kind::Move:
            case Element::Kind::Line: add(e.p1); break;
            // A curve stays within the hull of its four points, so the box may be too large but
            // not too small: from (0,0) by (0,10) and (10,10) to (10,0) the curve peaks at y =
            // 7.5, the box at 10.
            case Element::Kind::Curve: add(e.p1); add(e.p2); add(e.p3); break;
            case Element::Kind::Close: break;
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

}  // namespace platform
