/*
 * Lists the search screen's pictures: three single glyphs, made by IconGlyph::picture from a size,
 * a box and a colour, and one composed cartoon with its own paint function. Positions are in
 * points, and later shapes cover earlier ones.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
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

// The no-result page's cartoon: a pale disc holding a frowning face, a magnifier at its lower right.
Picture cartoon() {
    // Being constexpr, side can be used inside the paint function without a capture; a plain
    // variable would have to be captured.
    constexpr double side = 120;
    return {.name = "find_noResult_cartoon", .size = {side, side}, .paint = [](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::oval({0.5, 0.5, side - 1, side - 1}), Color::rgb(250, 236, 230));
                IconGlyph::draw(ctx, icon::kFrown, {24, 20, 64, 64}, palette::tint());
                // This disc overlaps the face's box, which reaches (88, 84), and blanks that
                // corner so the magnifier stands on clear white. It must therefore be painted
                // between the two glyphs.
                ctx.fillPath(platform::BezierPath::oval({68, 68, 44, 44}), Color::white());
                IconGlyph::draw(ctx, icon::kSearch, {76, 76, 28, 28}, Color::rgb(150, 150, 150));
            }};
}

}  // namespace

std::vector<Picture> searchPictures() {
    std::vector<Picture> out;
    const Color grey = Color::rgb(150, 150, 150);
    out.push_back(IconGlyph::picture("find_back", {13, 22}, icon::kAngleLeft, {1, 1, 11, 20}, Color::white()));
    out.push_back(IconGlyph::picture("find_refresh", {20, 20}, icon::kRefresh, {2, 2, 16, 16}, grey));
    out.push_back(IconGlyph::picture("find_delete", {20, 20}, icon::kTrash, {2, 2, 16, 16}, grey));
    out.push_back(cartoon());
    return out;
}

}  // namespace imagegen
