/*
 * Computes shared shapes, centred text and a composed mark from the rectangles, points and radii
 * passed in, so proportions follow the requested size. Coordinates grow downwards, so a smaller y
 * is higher up. The star is only returned as a path for the caller to paint, while the other shape
 * functions fill straight onto the given context. The mark reuses the speech bubble and lays a
 * glyph over it.
 */
#include "tools/imagegen/Drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextStyle.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"

namespace imagegen::drawing {

using platform::BezierPath;
using platform::Point;
using platform::Rect;

BezierPath star(Point centre, double outer, double inner) {
    BezierPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Ten corners lie 36 degrees apart from -90 degrees, which is straight up; even ones take
        // the outer radius, odd ones the inner.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const Point p{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    path.close();
    return path;
}

platform::Size textSize(const std::string& text, const platform::Font& font, double width, double lineSpacing) {
    platform::TextStyle style;
    style.alignment = platform::TextStyle::Alignment::Center;
    style.lineSpacing = lineSpacing;
    return platform::PangoText::measure(text, font, {width, 0}, style);
}

void centredText(platform::GraphicsContext& ctx, const std::string& text, const platform::Font& font,
                 const platform::Color& color, const Rect& box, double lineSpacing) {
    platform::TextStyle style;
    style.alignment = platform::TextStyle::Alignment::Center;
    style.lineSpacing = lineSpacing;
    // Measuring with the same width and style as the draw below keeps the line breaks alike. Text
    // 15 high around midY 14.5 starts at y 7.
    const platform::Size size = platform::PangoText::measure(text, font, {box.width(), 0}, style);
    ctx.drawText(text, font, color, {box.x(), box.midY() - size.height / 2, box.width(), size.height + 1}, style);
}

void speechBubble(platform::GraphicsContext& ctx, const Rect& body, Point tip, const platform::Color& color) {
    ctx.fillPath(BezierPath::oval(body), color);
    // The tail leaves the body from two points near its bottom, either side of the centre.
    const double spread = body.width() * 0.09;
    // The root shifts 35% of the way towards the tip and sits 12% of the height above the body's
    // bottom, so a tail near the centre overlaps the oval without a gap.
    const Point base{body.midX() + (tip.x - body.midX()) * 0.35, body.maxY() - body.height() * 0.12};
    BezierPath tail;
    tail.moveTo({base.x - spread, base.y});
    tail.lineTo(tip);
    tail.lineTo({base.x + spread, base.y - body.height() * 0.04});
    tail.close();
    ctx.fillPath(tail, color);
}

void sunburst(platform::GraphicsContext& ctx, const Rect& area, Point centre, int rays, const platform::Color& color) {
    // A ray's outer edge is a straight chord, closer to the centre than its corners; the extra
    // half diagonal keeps that edge outside the clipped area.
    const double reach = std::hypot(area.width(), area.height()) * 1.5;
    // Painted wedges and gaps are equally wide: 12 rays give 15 degrees each.
    const double step = 2 * std::numbers::pi / (2 * rays);
    ctx.saveState();
    ctx.clipToRect(area);
    for (int i = 0; i < rays; ++i) {
        const double a0 = 2 * i * step, a1 = a0 + step;
        BezierPath ray;
        ray.moveTo(centre);
        ray.lineTo({centre.x + reach * std::cos(a0), centre.y + reach * std::sin(a0)});
        ray.lineTo({centre.x + reach * std::cos(a1), centre.y + reach * std::sin(a1)});
        ray.close();
        ctx.fillPath(ray, color);
    }
    ctx.restoreState();
}

void brandMark(platform::GraphicsContext& ctx, const Rect& square) {
    const double s = square.width();
    ctx.fillPath(BezierPath::roundedRect(square, s * 0.22), palette::tint());
    // For a side of 100 the body spans x 14 to 86 and y 16 to 72, with the tail's tip at (30, 86).
    const Rect body{square.x() + s * 0.14, square.y() + s * 0.16, s * 0.72, s * 0.56};
    speechBubble(ctx, body, {square.x() + s * 0.3, square.y() + s * 0.86}, platform::Color::white());
    const double g = s * 0.3;
    IconGlyph::draw(ctx, icon::kBook, {body.midX() - g / 2, body.midY() - g / 2, g, g}, palette::tint());
}

}  // namespace imagegen::drawing
