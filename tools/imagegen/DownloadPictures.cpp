#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

BezierPath polygon(std::initializer_list<platform::Point> points) {
    BezierPath path;
    bool first = true;
    for (const auto& p : points) {
        if (first) path.moveTo(p);
        else path.lineTo(p);
        first = false;
    }
    path.close();
    return path;
}

// A chapter's operation button shows one of these 22-point marks over its round background.
Picture pauseMark() {
    return {.name = "shelf_pause", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                ctx.strokePath(BezierPath::oval({1, 1, 20, 20}), palette::tint(), 1.5);
                ctx.fillRect({7.5, 6.5, 2.5, 9}, palette::tint());
                ctx.fillRect({12, 6.5, 2.5, 9}, palette::tint());
            }};
}

Picture pendingMark() {
    return {.name = "shelf_pending", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                ctx.strokePath(BezierPath::oval({1, 1, 20, 20}), palette::grey(), 1.5);
                ctx.fillRect({9.75, 5.5, 2.5, 6.5}, palette::grey());
                ctx.fillPath(polygon({{6, 11}, {16, 11}, {11, 16.5}}), palette::grey());
            }};
}

Picture startMark() {
    return {.name = "shelf_start", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                ctx.fillPath(BezierPath::oval({1, 1, 20, 20}), palette::tint());
                ctx.fillPath(polygon({{8.5, 6}, {16, 11}, {8.5, 16}}), Color::white());
            }};
}

}  // namespace

std::vector<Picture> downloadPictures() {
    std::vector<Picture> out;
    // The tab strip's background: white with a line along its bottom edge (kept by a 5-point cap).
    out.push_back({.name = "download_menu", .size = {10, 40}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillRect({0, 0, 10, 40}, Color::white());
                       ctx.fillRect({0, 39, 10, 1}, palette::line());
                   }});
    // The space button, plain and pressed.
    out.push_back({.name = "download_space_normal", .size = {70, 25}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(BezierPath::roundedRect({0, 0, 70, 25}, 12.5), Color::white());
                       ctx.strokeInsideRoundedRect({0, 0, 70, 25}, 12.5, palette::line(), 1);
                   }});
    out.push_back({.name = "download_space_selected", .size = {70, 25}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(BezierPath::roundedRect({0, 0, 70, 25}, 12.5), palette::tint());
                   }});
    // The short upright line between two tabs.
    out.push_back({.name = "navigationLine", .size = {1, 40}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillRect({0, 12, 1, 16}, palette::line());
                   }});
    // The mark under the selected tab, stretched to the tab's width.
    out.push_back({.name = "shelf_bottom_indicator", .size = {20, 2}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillRect({0, 0, 20, 2}, palette::tint());
                   }});
    // The disk-space bubble: a dark box whose tail points up at the space button (right cap 40).
    out.push_back({.name = "download_space", .size = {140, 67}, .paint = [](GraphicsContext& ctx) {
                       const Color shade = Color::black().withAlpha(0.78);
                       ctx.fillPath(BezierPath::roundedRect({0, 8, 140, 59}, 6), shade);
                       ctx.fillPath(polygon({{104, 8.5}, {112, 0}, {120, 8.5}}), shade);
                   }});
    // The round background of a chapter's operation button.
    out.push_back({.name = "download_oper_normal", .size = {44, 44}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(BezierPath::oval({6, 6, 32, 32}), palette::pageBackground());
                   }});
    // The chapter list's separator pattern: one line colour.
    out.push_back({.name = "down_Cell_separator", .size = {2, 2}, .opaque = true, .paint = [](GraphicsContext& ctx) {
                       ctx.fillRect({0, 0, 2, 2}, palette::line());
                   }});
    out.push_back(pauseMark());
    out.push_back(pendingMark());
    out.push_back(startMark());
    return out;
}

}  // namespace imagegen
