/*
 * Builds the board's three small pictures: two are glyphs handed to IconGlyph, and the third is a
 * shape painted by its own callback.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;

// The board cell's praise marks and their capsule.
std::vector<Picture> boardPictures() {
    std::vector<Picture> out;
    out.push_back(IconGlyph::picture("circle_praise_checked", {14, 14}, icon::kHeart, {1, 1, 12, 12}, palette::tint()));
    out.push_back(
        IconGlyph::picture("circle_praise_cancel2", {14, 14}, icon::kHeartOutline, {1, 1, 12, 12}, Color::rgb(153, 153, 153)));
    out.push_back({.name = "circle_praise_bg", .size = {56, 20}, .paint = [](GraphicsContext& ctx) {
                       // Inset by half a point on each side: 0.5 + 55 leaves 0.5 of the 56. The
                       // radius 9.5 is half the height 19, which makes the ends full half circles.
                       ctx.fillPath(BezierPath::roundedRect({0.5, 0.5, 55, 19}, 9.5), Color::rgb(242, 242, 242));
                   }});
    return out;
}

}  // namespace imagegen
