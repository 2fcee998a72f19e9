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

// A bulk-action button's background in the list's edit bar: a quarter of the screen wide, 44 high,
// with a hairline along the top and, with `divider`, a short one at the right edge before the next.
Picture barButton(const std::string& name, Color fill, bool divider) {
    return {.name = name, .size = {80, 44}, .opaque = true, .paint = [fill, divider](GraphicsContext& ctx) {
                ctx.fillRect({0, 0, 80, 44}, fill);
                ctx.fillRect({0, 0, 80, 0.5}, palette::line());
                if (divider) ctx.fillRect({79.5, 8, 0.5, 28}, palette::line());
            }};
}

}  // namespace

std::vector<Picture> downloadListPictures() {
    std::vector<Picture> out;
    // The rows' check marks ("shelf_checked", "shelf_unchecked") are the shelf's own.
    out.push_back(barButton("shelf_operation_other", Color::white(), true));
    out.push_back(barButton("shelf_operation_start", palette::tintLight(), false));
    // The state button of a comic whose chapters are all downloaded: a book in a tint circle.
    out.push_back({.name = "download_goto_read", .size = {22, 22}, .paint = [](GraphicsContext& ctx) {
                       ctx.fillPath(BezierPath::oval({1, 1, 20, 20}), palette::tint());
                       IconGlyph::draw(ctx, icon::kBook, {5.5, 5.5, 11, 11}, Color::white());
                   }});
    return out;
}

}  // namespace imagegen
