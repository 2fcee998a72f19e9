/*
 * Builds the guide's pictures, one JPEG for each pairing of a screen family and a guide page.
 * guidePictures wraps each pair in a Picture whose paint callback runs paintPage later, when the
 * picture is written. paintPage lays the page out from the screen size and consults the same page
 * list to choose between a row of dots and the closing button. The central glyph comes from
 * IconGlyph, so an IconGlyph::Session must be alive when the callbacks run.
 */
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

struct GuidePage {
    int number;  // the page's number in its name: 2 to 5
    char32_t glyph;
    std::string title, subtitle;
};

// The order matters to paintPage: the last entry gets the button, and an entry's index is the
// position of its dot.
const std::vector<GuidePage>& guidePages() {
    static const std::vector<GuidePage> pages = {
        {2, icon::kBook, "海量漫画 随心阅读", "热门连载、经典完结，\n想看的都能找到"},
        {3, icon::kExchange, "多个资源站 一键换源", "这里更新慢了，\n换一个资源站接着看"},
        {4, icon::kDownload, "离线下载 随时随地", "提前下载章节，\n没有网络也能看"},
        {5, icon::kHeart, "加入书架 追更不漏", "收藏的漫画一有更新，\n书架上第一时间提醒"},
    };
    return pages;
}

struct GuideScreen {
    std::string stem;
    double width, height;
};

void paintPage(GraphicsContext& ctx, const GuidePage& page, double w, double h) {
    // Element sizes follow the narrower of the width and a 9:16 share of the height, so that the
    // tablet's and the 3.5-inch phone's pages keep the phone's proportions.
    const double u = std::min(w, h * 0.5625);
    // A 414 × 736 screen gives u = 414, 320 × 480 gives 270 and 768 × 1024 gives 576; the last two
    // are limited by their height and get wider side margins.
    const double cx = w / 2, cy = h * 0.36;
    ctx.fillRect({0, 0, w, h}, Color::white());
    const double ring = u * 0.36, disc = u * 0.30;
    ctx.strokePath(BezierPath::oval({cx - ring, cy - ring, 2 * ring, 2 * ring}), palette::tint().withAlpha(0.25),
                   u * 0.006);
    ctx.fillPath(BezierPath::oval({cx - disc, cy - disc, 2 * disc, 2 * disc}), palette::tintLight());
    const double g = u * 0.3;
    IconGlyph::draw(ctx, page.glyph, {cx - g / 2, cy - g / 2, g, g}, palette::tint());
    const Color spark = palette::tint().withAlpha(0.55);
    ctx.fillPath(drawing::star({cx + ring * 0.95, cy - ring * 0.75}, u * 0.03, u * 0.013), spark);
    ctx.fillPath(drawing::star({cx - ring * 1.05, cy + ring * 0.55}, u * 0.022, u * 0.01), spark);
    ctx.fillPath(BezierPath::oval({cx - ring * 0.9 - u * 0.01, cy - ring * 0.9, u * 0.02, u * 0.02}), spark);

    const double titleTop = h * 0.62;
    drawing::centredText(ctx, page.title, Font::boldSystemFontOfSize(u * 0.07), palette::ink(),
                         {0, titleTop, w, u * 0.1});
    drawing::centredText(ctx, page.subtitle, Font::systemFontOfSize(u * 0.042), palette::grey(),
                         {0, titleTop + u * 0.13, w, u * 0.16}, u * 0.015);

    const bool last = page.number == guidePages().back().number;
    if (last) {
        const double bw = u * 0.5, bh = u * 0.12;
        const Rect button{cx - bw / 2, h * 0.85 - bh / 2, bw, bh};
        ctx.fillPath(BezierPath::roundedRect(button, bh / 2), palette::tint());
        drawing::centredText(ctx, "立即体验", Font::boldSystemFontOfSize(u * 0.045), Color::white(), button);
        return;
    }
    const int count = static_cast<int>(guidePages().size());
    const double d = u * 0.02, pitch = u * 0.045;
    // Four dots have three gaps, so the first centre lies 1.5 pitches left of cx: at u = 414 that
    // is 207 - 27.9 = 179.1.
    const double x0 = cx - pitch * (count - 1) / 2;
    for (int i = 0; i < count; ++i) {
        // Matched by number because numbering starts at 2, not 0. The last page has already
        // returned, so the fourth dot is never the tinted one.
        const bool current = guidePages()[static_cast<std::size_t>(i)].number == page.number;
        const double x = x0 + pitch * i;
        ctx.fillPath(BezierPath::oval({x - d / 2, h * 0.9 - d / 2, d, d}), current ? palette::tint() : palette::line());
    }
}

}  // namespace

std::vector<Picture> guidePictures() {
    // The guide reads "<name>@2x.jpg" for every screen family: the tablet, the 3.5-inch phone and
    // every other phone (drawn for the 736-point one).
    const std::vector<GuideScreen> screens = {
        {"launch_iphone6p_", 414, 736},
        {"launch_iphone4_", 320, 480},
        {"launch_ipad_", 768, 1024},
    };
    std::vector<Picture> out;
    for (const GuideScreen& screen : screens) {
        for (const GuidePage& page : guidePages()) {
            const double w = screen.width, h = screen.height;
            // The callback outlives this loop and the local screens list, so it holds copies of
            // the page and size, not references.
            out.push_back({.name = screen.stem + std::to_string(page.number), .size = {w, h}, .scales = {2},
                           .format = Picture::Format::JPEG, .opaque = true,
                           .paint = [page, w, h](GraphicsContext& ctx) { paintPage(ctx, page, w, h); }});
        }
    }
    return out;
}

}  // namespace imagegen
