/*
 * Lists the white pictures of the reading panel: plain glyphs, glyphs on round badges and one
 * hand-drawn arrow. The helpers only describe a picture and store a callback; drawing happens when
 * the picture is written, and the glyphs need an IconGlyph::Session at that moment.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

// A white glyph in a panel button (24 × 24).
Picture glyph(const std::string& name, char32_t code, double inset = 2) {
    // The inset applies to each side: the default 2 leaves a 20 × 20 box, and 0 uses the full 24 ×
    // 24.
    return {.name = name, .size = {24, 24}, .paint = [code, inset](GraphicsContext& ctx) {
                IconGlyph::draw(ctx, code, {inset, inset, 24 - 2 * inset, 24 - 2 * inset}, Color::white());
            }};
}

// A white glyph on a dark round badge (the buttons that float over the page, 44 × 44).
Picture badge(const std::string& name, char32_t code) {
    return {.name = name, .size = {44, 44}, .paint = [code](GraphicsContext& ctx) {
                ctx.fillPath(BezierPath::oval({2, 2, 40, 40}), Color{0, 0, 0, 0.7});
                // The one-point line is centred on its path, so insetting the path by half a point
                // puts the line's outer edge exactly on the disc's edge, from 2 to 42.
                ctx.strokePath(BezierPath::oval({2.5, 2.5, 39, 39}), Color{1, 1, 1, 0.8}, 1);
                IconGlyph::draw(ctx, code, {12, 12, 20, 20}, Color::white());
            }};
}

}  // namespace

std::vector<Picture> panelPictures() {
    std::vector<Picture> out;
    // No inset here, so the narrow angle can use the button's full height.
    out.push_back(glyph("read_back_nor", icon::kAngleLeft, 0));
    out.push_back(glyph("read_share_nor", icon::kShareAlt));
    out.push_back(glyph("read_opinion_nor", icon::kCommentOutline));
    out.push_back(glyph("book_prefetch_nor", icon::kCloudDownload));
    out.push_back(glyph("read_landscape_mode_nor", icon::kMobile));
    out.push_back(glyph("bookRead_vertical_scroll", icon::kArrowsV));
    out.push_back(glyph("bookRead_horizontal_scroll", icon::kArrowsH));
    out.push_back(badge("bookRead_portraint_prefetch", icon::kCloudDownload));
    out.push_back(badge("bookRead_save_photo", icon::kFloppy));
    out.push_back(badge("read_circle_btn", icon::kUsers));
    // The title's drop-down arrow (10 × 10).
    out.push_back({.name = "bookread_downpartlist_img", .size = {10, 10}, .paint = [](GraphicsContext& ctx) {
                       // Drawn as a path, so this picture does not depend on the icon font.
                       BezierPath arrow;
                       arrow.moveTo({1, 3});
                       arrow.lineTo({9, 3});
                       arrow.lineTo({5, 8});
                       arrow.close();
                       ctx.fillPath(arrow, Color::white());
                   }});
    return out;
}

}  // namespace imagegen
