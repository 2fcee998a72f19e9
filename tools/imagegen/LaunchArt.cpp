/*
 * Paints the two parts of the launch screen into whatever rectangle the caller gives. Sizes are
 * fractions of the area's height in the strip and mostly of its width in the picture, so the same
 * art fits each screen. Both functions paint back to front, and neither needs the other to have
 * run, though a full-screen placeholder calls both on one context.
 */
#include "tools/imagegen/LaunchArt.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/Palette.h"

namespace imagegen::launchart {

using platform::Color;
using platform::Font;
using platform::Rect;

void bottomStrip(platform::GraphicsContext& ctx, const Rect& area) {
    ctx.fillRect(area, Color::white());
    const double h = area.height();
    const double mark = h * 0.46, gap = h * 0.14;
    const Font name = Font::boldSystemFontOfSize(h * 0.22);
    const Font tagline = Font::systemFontOfSize(h * 0.11);
    const platform::Size nameSize = drawing::textSize("Pellivar", name);
    const platform::Size tagSize = drawing::textSize("每天都有好漫画", tagline);
    // Both lines share the wider one's width plus two points of slack, and the block centred below
    // includes that slack.
    const double textWidth = std::max(nameSize.width, tagSize.width) + 2;
    const double x = area.midX() - (mark + gap + textWidth) / 2;
    drawing::brandMark(ctx, {x, area.midY() - mark / 2, mark, mark});
    const double spacing = h * 0.03;
    // Name, spacing and tagline are centred as one block, so the text's middle lines up with the
    // mark's.
    const double top = area.midY() - (nameSize.height + spacing + tagSize.height) / 2;
    const double textX = x + mark + gap;
    platform::TextStyle left;
    ctx.drawText("Pellivar", name, palette::ink(), {textX, top, textWidth, nameSize.height + 1}, left);
    ctx.drawText("每天都有好漫画", tagline, palette::grey(),
                 {textX, top + nameSize.height + spacing, textWidth, tagSize.height + 1}, left);
}

namespace {

// Halftone dots that shrink away from the area's top-left corner.
void halftone(platform::GraphicsContext& ctx, const Rect& area) {
    const double w = area.width();
    const double step = w * 0.045;
    const double reach = w * 0.55;
    const Color dot = Color::white().withAlpha(0.16);
    for (double y = area.y() + step / 2; y < area.y() + reach; y += step) {
        for (double x = area.x() + step / 2; x < area.x() + reach; x += step) {
            const double d = std::hypot(x - area.x(), y - area.y()) / reach;
            // The radius falls linearly from 0.42 of a step at the corner to zero at the reach, so
            // neighbouring dots never touch.
            const double r = step * 0.42 * (1 - d);
            // Skips dots beyond about 0.86 of the reach. This also drops the far corner of the
            // square loop, where d exceeds 1 and the radius would be negative.
            if (r < step * 0.06) continue;
            ctx.fillPath(platform::BezierPath::oval({x - r, y - r, 2 * r, 2 * r}), dot);
        }
    }
}

}  // namespace

void builtInPicture(platform::GraphicsContext& ctx, const Rect& area) {
    const double w = area.width(), h = area.height();
    // The clip must be undone at the end: a placeholder draws the bottom strip on the same context
    // afterwards, outside this area.
    ctx.saveState();
    ctx.clipToRect(area);
    ctx.fillRect(area, palette::tint());
    const platform::Point centre{area.midX(), area.y() + h * 0.42};
    drawing::sunburst(ctx, area, centre, 18, palette::tintBright());
    halftone(ctx, area);

    const Color white = Color::white();
    ctx.fillPath(drawing::star({area.x() + w * 0.15, area.y() + h * 0.17}, w * 0.04, w * 0.017), white);
    ctx.fillPath(drawing::star({area.x() + w * 0.84, area.y() + h * 0.13}, w * 0.025, w * 0.011), white);
    ctx.fillPath(drawing::star({area.x() + w * 0.87, area.y() + h * 0.64}, w * 0.032, w * 0.014), white);

    const double bw = w * 0.78, bh = w * 0.40;
    // The bubble is centred on the sunburst's centre. For a 320-point width it measures 249.6 ×
    // 128, and the texts inside are placed by fractions of that height.
    const Rect body{centre.x - bw / 2, centre.y - bh / 2, bw, bh};
    drawing::speechBubble(ctx, body, {area.x() + w * 0.34, body.maxY() + w * 0.13}, white);
    const Font name = Font::boldSystemFontOfSize(w * 0.115);
    const Font tagline = Font::systemFontOfSize(w * 0.046);
    drawing::centredText(ctx, "Pellivar", name, palette::tint(), {body.x(), body.y() + bh * 0.16, bw, bh * 0.44});
    drawing::centredText(ctx, "好看的漫画都在这里", tagline, palette::ink(),
                         {body.x(), body.y() + bh * 0.58, bw, bh * 0.22});
    drawing::centredText(ctx, "海量漫画 · 每日更新", Font::systemFontOfSize(w * 0.046), white,
                         {area.x(), area.y() + h * 0.86, w, w * 0.08});
    ctx.restoreState();
}

}  // namespace imagegen::launchart
