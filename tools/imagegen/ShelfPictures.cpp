#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::Color;
using platform::GraphicsContext;
using platform::Rect;
using platform::Size;

constexpr Size kSegment{60, 30};
constexpr double kSegmentRadius = 6;

// One segment of the shelf's three-way switch, drawn white (the bar tints it): an outline when
// normal, filled when selected. The outer segments round their outer corners; the shape runs past
// the inner edges, which the picture's bounds cut straight.
Picture segment(const std::string& name, int place, bool selected) {
    return {.name = name, .size = kSegment, .paint = [=](GraphicsContext& ctx) {
                const double overhang = kSegmentRadius + 2;
                Rect shape{0.5, 0.5, kSegment.width - 1, kSegment.height - 1};
                if (place == 0) shape = {0.5, 0.5, kSegment.width - 0.5 + overhang, kSegment.height - 1};
                if (place == 2) shape = {-overhang, 0.5, kSegment.width - 0.5 + overhang, kSegment.height - 1};
                const double radius = place == 1 ? 0 : kSegmentRadius;
                if (selected) ctx.fillPath(platform::BezierPath::roundedRect(shape, radius), Color::white());
                else ctx.strokePath(platform::BezierPath::roundedRect(shape, radius), Color::white(), 1);
            }};
}

// A label on a rounded plate: the new-chapter badge and the list row's action buttons.
Picture plate(const std::string& name, Size size, const std::string& text, Color fill, Color ink, double fontSize) {
    return {.name = name, .size = size, .paint = [=](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::roundedRect({0, 0, size.width, size.height}, size.height / 2), fill);
                drawing::centredText(ctx, text, platform::Font::boldSystemFontOfSize(fontSize), ink,
                                     {0, 0, size.width, size.height});
            }};
}

// The list row's action button: an outlined pill with the action's word.
Picture outlinedPlate(const std::string& name, const std::string& text, Color color) {
    const Size size{70, 30};
    return {.name = name, .size = size, .paint = [=](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::roundedRect({0, 0, size.width, size.height}, 15), Color::white());
                ctx.strokeInsideRoundedRect({0, 0, size.width, size.height}, 15, color, 1);
                drawing::centredText(ctx, text, platform::Font::systemFontOfSize(14), color, {0, 0, size.width, size.height});
            }};
}

}  // namespace

std::vector<Picture> shelfPictures() {
    std::vector<Picture> out;
    const char* places[] = {"left", "middle", "right"};
    for (int place = 0; place < 3; ++place) {
        out.push_back(segment(std::string("shelf_") + places[place] + "_nor", place, false));
        out.push_back(segment(std::string("shelf_") + places[place] + "_sel", place, true));
    }
    const Color white = Color::white();
    out.push_back(IconGlyph::picture("shelf_edit", {22, 22}, icon::kPencil, {2, 2, 18, 18}, white));
    out.push_back(IconGlyph::picture("shelf_done", {22, 22}, icon::kCheck, {2, 2, 18, 18}, white));
    out.push_back(IconGlyph::picture("book_shelf_style", {22, 22}, icon::kList, {2, 2, 18, 18}, white));
    out.push_back(IconGlyph::picture("book_shelf_style_change", {22, 22}, icon::kGrid, {2, 2, 18, 18}, white));
    out.push_back(IconGlyph::picture("book_shelf_all_delete", {22, 22}, icon::kTrash, {3, 2, 16, 18}, white));
    // The check marks sit on a white disc, so that they read on the covers' dark overlay and on the
    // download list's white rows alike; 22 points, the download row's place, centred in the
    // covers' 28-point button.
    out.push_back({.name = "shelf_checked", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(platform::BezierPath::oval({1.5, 1.5, 19, 19}), Color::white());
                       IconGlyph::draw(ctx, icon::kCheckCircle, {0, 0, 22, 22}, palette::tint());
                   }});
    out.push_back({.name = "shelf_unchecked", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(platform::BezierPath::oval({1, 1, 20, 20}), Color::white());
                       ctx.strokePath(platform::BezierPath::oval({1, 1, 20, 20}), palette::grey(), 1.2);
                   }});
    out.push_back(plate("book_shelf_updata_newpart", {40, 20}, "更新", Color::rgb(255, 73, 13), white, 11));
    out.push_back(outlinedPlate("shelf_continue_read", "续看", palette::tint()));
    out.push_back(outlinedPlate("book_shelf_circle", "圈子", palette::orange()));
    out.push_back(outlinedPlate("book_shelf_delete", "删除", Color::rgb(255, 73, 13)));
    return out;
}

}  // namespace imagegen
