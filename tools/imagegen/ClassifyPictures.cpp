#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

// A row button's background (70 × 44): the normal one a quiet band, the selected one darker with a
// bright bar at the left edge.
Picture rowBackground(const std::string& name, bool selected) {
    return {.name = name, .size = {70, 44}, .paint = [selected](GraphicsContext& ctx) {
                ctx.fillRect({0, 0, 70, 44}, selected ? Color::rgb(32, 34, 39) : Color::rgb(56, 63, 74));
                ctx.fillRect({0, 43.5, 70, 0.5}, Color::rgb(86, 94, 106));
                if (selected) ctx.fillRect({0, 8, 3, 28}, Color::rgb(229, 57, 17));
            }};
}

// The chosen value's background (70 × 44): a rounded highlight in the middle of the row.
Picture valueHighlight(const std::string& name) {
    return {.name = name, .size = {70, 44}, .paint = [](GraphicsContext& ctx) {
                ctx.fillPath(BezierPath::roundedRect({6, 8, 58, 28}, 14), Color::rgb(229, 57, 17));
            }};
}

// A selection chip (65 × 30): a rounded capsule with a small cross at the right, where the title's
// right inset leaves room.
Picture chip(const std::string& name) {
    return {.name = name, .size = {65, 30}, .paint = [](GraphicsContext& ctx) {
                ctx.fillPath(BezierPath::roundedRect({0.5, 0.5, 64, 29}, 14.5), Color::rgb(229, 57, 17));
                IconGlyph::draw(ctx, icon::kTimes, Rect{50, 10, 10, 10}, Color::white());
            }};
}

// The filter button of the results screen (34 × 44): the funnel in white while the sheet shows,
// grey with a cross while it is closed.
Picture filterButton(const std::string& name, bool showing) {
    return {.name = name, .size = {34, 44}, .paint = [showing](GraphicsContext& ctx) {
                IconGlyph::draw(ctx, icon::kFilter, Rect{7, 12, 20, 20}, showing ? Color::white() : palette::iconGrey());
                if (!showing) IconGlyph::draw(ctx, icon::kTimes, Rect{21, 24, 9, 9}, palette::iconGrey());
            }};
}

}  // namespace

std::vector<Picture> classifyPictures() {
    return {rowBackground("classify_screen_row_nor_l", false), rowBackground("classify_screen_row_sel_l", true),
            valueHighlight("classify_screen_row_sel_m"), chip("classify_screen_row_sel_r"),
            filterButton("find_filter_show", true), filterButton("find_filter_close", false)};
}

}  // namespace imagegen
