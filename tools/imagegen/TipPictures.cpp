#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::Font;
using platform::GraphicsContext;
using platform::Rect;

const Color kShade{0, 0, 0, 0.72};
const Color kZoneLine{1, 1, 1, 0.45};

// The screens the tips are drawn for: the stem's suffix and the portrait size in points.
struct TipScreen {
    std::string suffix;
    double width, height;
};

const std::vector<TipScreen>& tipScreens() {
    static const std::vector<TipScreen> screens = {
        {"_long", 320, 568},
        {"_pad", 768, 1024},
        {"_nor", 375, 667},
    };
    return screens;
}

// Element sizes follow the shorter side, so that every screen family keeps the phone's proportions.
double unit(double w, double h) { return std::min(w, h) / 375; }

void line(GraphicsContext& ctx, platform::Point from, platform::Point to, double width) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    ctx.strokePath(path, kZoneLine, width);
}

// A glyph over its caption, centred in the zone.
void zoneLabel(GraphicsContext& ctx, const Rect& zone, char32_t glyph, const std::string& caption, double u,
               const Color& glyphColor = Color::white()) {
    const double g = 34 * u;
    const double captionHeight = 22 * u;
    const double top = zone.midY() - (g + 8 * u + captionHeight) / 2;
    IconGlyph::draw(ctx, glyph, {zone.midX() - g / 2, top, g, g}, glyphColor);
    drawing::centredText(ctx, caption, Font::boldSystemFontOfSize(15 * u), Color::white(),
                         {zone.x(), top + g + 8 * u, zone.width(), captionHeight});
}

void closingHint(GraphicsContext& ctx, double w, double h, double u) {
    drawing::centredText(ctx, "点击任意处关闭", Font::systemFontOfSize(12 * u), Color{1, 1, 1, 0.7},
                         {0, h - 34 * u, w, 20 * u});
}

// The strip: the top third scrolls up a screen, the bottom third down, the middle opens the menu.
void paintBarTip(GraphicsContext& ctx, double w, double h) {
    const double u = unit(w, h);
    ctx.fillRect({0, 0, w, h}, kShade);
    line(ctx, {0, h / 3}, {w, h / 3}, 1.5 * u);
    line(ctx, {0, 2 * h / 3}, {w, 2 * h / 3}, 1.5 * u);
    zoneLabel(ctx, {0, 0, w, h / 3}, icon::kLongArrowUp, "点击上方 向上翻一屏", u);
    zoneLabel(ctx, {0, h / 3, w, h / 3}, icon::kHandPointer, "点击中间 打开菜单", u, palette::tintBright());
    zoneLabel(ctx, {0, 2 * h / 3, w, h / 3}, icon::kLongArrowDown, "点击下方 向下翻一屏", u);
    closingHint(ctx, w, h, u);
}

// Pages: the left third and the top of the middle turn one way, the right third and the bottom of
// the middle the other way, the centre opens the menu. The hand decides which way is forward.
void paintPortraitTip(GraphicsContext& ctx, double w, double h, bool rightHand) {
    const double u = unit(w, h);
    ctx.fillRect({0, 0, w, h}, kShade);
    const Color backZone = Color{1, 1, 1, 0.08};
    const Color forwardZone = palette::tint().withAlpha(0.22);
    const Color& leftColor = rightHand ? backZone : forwardZone;
    const Color& rightColor = rightHand ? forwardZone : backZone;
    ctx.fillRect({0, 0, w / 3, h}, leftColor);
    ctx.fillRect({w / 3, 0, w / 3, h / 3}, leftColor);
    ctx.fillRect({2 * w / 3, 0, w / 3, h}, rightColor);
    ctx.fillRect({w / 3, 2 * h / 3, w / 3, h / 3}, rightColor);
    line(ctx, {w / 3, 0}, {w / 3, h}, 1.5 * u);
    line(ctx, {2 * w / 3, 0}, {2 * w / 3, h}, 1.5 * u);
    line(ctx, {w / 3, h / 3}, {2 * w / 3, h / 3}, 1.5 * u);
    line(ctx, {w / 3, 2 * h / 3}, {2 * w / 3, 2 * h / 3}, 1.5 * u);

    const std::string left = rightHand ? "上一页" : "下一页";
    const std::string right = rightHand ? "下一页" : "上一页";
    zoneLabel(ctx, {0, h / 3, w / 3, h / 3}, icon::kAngleLeft, left, u);
    zoneLabel(ctx, {2 * w / 3, h / 3, w / 3, h / 3}, icon::kAngleRight, right, u);
    zoneLabel(ctx, {w / 3, 0, w / 3, h / 3}, icon::kAngleLeft, left, u);
    zoneLabel(ctx, {w / 3, 2 * h / 3, w / 3, h / 3}, icon::kAngleRight, right, u);
    zoneLabel(ctx, {w / 3, h / 3, w / 3, h / 3}, icon::kHandPointer, "菜单", u, palette::tintBright());
    drawing::centredText(ctx, rightHand ? "右手模式 · 向右翻页" : "左手模式 · 向左翻页",
                         Font::boldSystemFontOfSize(17 * u), Color::white(), {0, 28 * u, w, 26 * u});
    closingHint(ctx, w, h, u);
}

// Landscape, drawn as the reader sees it (wider than high): the band along the top goes back a
// screen, the sides below it go on, the centre opens the menu.
void paintLandscapeTip(GraphicsContext& ctx, double w, double h) {
    const double u = unit(w, h);
    ctx.fillRect({0, 0, w, h}, kShade);
    line(ctx, {0, h / 3}, {w, h / 3}, 1.5 * u);
    line(ctx, {w / 3, h / 3}, {w / 3, h}, 1.5 * u);
    line(ctx, {2 * w / 3, h / 3}, {2 * w / 3, h}, 1.5 * u);
    zoneLabel(ctx, {0, 0, w, h / 3}, icon::kLongArrowUp, "点击上方 向上翻一屏", u);
    zoneLabel(ctx, {0, h / 3, w / 3, 2 * h / 3}, icon::kLongArrowDown, "点击两侧 向下翻一屏", u);
    zoneLabel(ctx, {2 * w / 3, h / 3, w / 3, 2 * h / 3}, icon::kLongArrowDown, "点击两侧 向下翻一屏", u);
    zoneLabel(ctx, {w / 3, h / 3, w / 3, 2 * h / 3}, icon::kHandPointer, "点击中间 打开菜单", u,
              palette::tintBright());
    closingHint(ctx, w, h, u);
}

// The bullet comments: a ring around their button (41 × 45, 20 points from the right edge and 30
// from the bottom) and what it does.
void paintDanmuTip(GraphicsContext& ctx, double w, double h) {
    const double u = unit(w, h);
    ctx.fillRect({0, 0, w, h}, kShade);
    const platform::Point button{w - 20 - 41.0 / 2, h - 30 - 45.0 / 2};
    const double r = 34;
    ctx.strokePath(BezierPath::oval({button.x - r, button.y - r, 2 * r, 2 * r}), palette::tintBright(), 3);

    // Sample comments walking over the page.
    const Font commentFont = Font::boldSystemFontOfSize(16 * u);
    drawing::centredText(ctx, "前方高能！", commentFont, Color::rgb(255, 197, 22), {w * 0.08, h * 0.16, w * 0.5, 24 * u});
    drawing::centredText(ctx, "这一页太好笑了哈哈哈", commentFont, Color::white(), {w * 0.35, h * 0.23, w * 0.6, 24 * u});
    drawing::centredText(ctx, "打卡", commentFont, palette::tintBright(), {w * 0.15, h * 0.30, w * 0.3, 24 * u});

    const Rect bubble{w * 0.12, h * 0.48, w * 0.76, 110 * u};
    drawing::speechBubble(ctx, bubble, {button.x - r * 0.8, button.y - r * 0.8}, Color{1, 1, 1, 0.95});
    drawing::centredText(ctx, "弹幕来啦", Font::boldSystemFontOfSize(18 * u), palette::ink(),
                         {bubble.x(), bubble.y() + bubble.height() * 0.2, bubble.width(), 26 * u});
    drawing::centredText(ctx, "点这里发弹幕，\n还能打开或关闭弹幕", Font::systemFontOfSize(14 * u), palette::ink(),
                         {bubble.x(), bubble.y() + bubble.height() * 0.45, bubble.width(), 44 * u}, 4 * u);
    drawing::centredText(ctx, "点击任意处关闭", Font::systemFontOfSize(12 * u), Color{1, 1, 1, 0.7},
                         {0, h * 0.08, w, 20 * u});
}

// The scroll-direction tips: a dark rounded card with the gesture's arrows and its caption.
void paintScrollTip(GraphicsContext& ctx, double w, double h, char32_t glyph, const std::string& caption) {
    ctx.fillPath(BezierPath::roundedRect({0, 0, w, h}, 12), Color{0, 0, 0, 0.7});
    const double g = std::min(w, h) * 0.42;
    IconGlyph::draw(ctx, glyph, {(w - g) / 2, h * 0.14, g, g}, Color::white());
    drawing::centredText(ctx, caption, Font::boldSystemFontOfSize(14), Color::white(), {0, h - 34, w, 22});
}

}  // namespace

std::vector<Picture> tipPictures() {
    std::vector<Picture> out;
    // The full-screen tips are drawn once, at twice the points: the loader scales them to the screen.
    for (const TipScreen& s : tipScreens()) {
        const double w = s.width, h = s.height;
        out.push_back({.name = "tip_bar" + s.suffix, .size = {w, h}, .scales = {2},
                       .paint = [w, h](GraphicsContext& ctx) { paintBarTip(ctx, w, h); }});
        for (const bool right : {true, false}) {
            out.push_back({.name = std::string(right ? "tip_portraint_right" : "tip_portraint_left") + s.suffix,
                           .size = {w, h}, .scales = {2},
                           .paint = [w, h, right](GraphicsContext& ctx) { paintPortraitTip(ctx, w, h, right); }});
        }
        out.push_back({.name = "tip_landscape" + s.suffix, .size = {h, w}, .scales = {2},
                       .paint = [w, h](GraphicsContext& ctx) { paintLandscapeTip(ctx, h, w); }});
    }
    const std::vector<TipScreen> danmuScreens = {
        {"iphone4", 320, 480}, {"iphone5", 320, 568}, {"iphone6", 375, 667}, {"iphone6p", 414, 736}, {"ipad", 768, 1024},
    };
    for (const TipScreen& s : danmuScreens) {
        const double w = s.width, h = s.height;
        out.push_back({.name = "danmu_tip_" + s.suffix, .size = {w, h}, .scales = {2},
                       .paint = [w, h](GraphicsContext& ctx) { paintDanmuTip(ctx, w, h); }});
    }
    out.push_back({.name = "tip_bar_hori", .size = {140, 110}, .paint = [](GraphicsContext& ctx) {
                       paintScrollTip(ctx, 140, 110, icon::kArrowsH, "左右滑动翻页");
                   }});
    out.push_back({.name = "tip_bar_ver", .size = {140, 140}, .paint = [](GraphicsContext& ctx) {
                       paintScrollTip(ctx, 140, 140, icon::kArrowsV, "上下滑动阅读");
                   }});
    return out;
}

}  // namespace imagegen
