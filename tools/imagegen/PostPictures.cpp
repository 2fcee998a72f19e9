/*
 * Describes the posting screens' pictures as a list that is built first and drawn later. The three
 * local helpers draw nothing themselves: they put the steps into a paint function that keeps its
 * own copies of glyph and colour, so it still works after the helper has returned. Plain glyphs
 * without a tile go through IconGlyph::picture instead. The helpers leave scales and format at
 * Picture's defaults, so one entry stands for a 2x and a 3x PNG.
 */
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

// A post kind of the chooser's panel (70 × 70): a white glyph on a round tile of the kind's colour.
Picture kindTile(const std::string& name, char32_t glyph, Color colour) {
    // The glyph box is centred: 18 + 34 + 18 = 70.
    return {.name = name, .size = {70, 70}, .paint = [glyph, colour](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::oval({1, 1, 68, 68}), colour);
                IconGlyph::draw(ctx, glyph, {18, 18, 34, 34}, Color::white());
            }};
}

// A composer's picture button (44 × 44): a grey glyph on a light tile.
Picture sourceTile(const std::string& name, char32_t glyph) {
    return {.name = name, .size = {44, 44}, .paint = [glyph](GraphicsContext& ctx) {
                // The tile fills the whole picture, so only its rounded corners stay unpainted. It
                // has to come before the glyph, which would otherwise be covered.
                ctx.fillPath(platform::BezierPath::roundedRect({0, 0, 44, 44}, 5), palette::placeholder());
                IconGlyph::draw(ctx, glyph, {10, 11, 24, 22}, palette::iconGrey());
            }};
}

// The thumbnail's delete button (23 × 23): a white cross on a red disc.
Picture deleteMark() {
    return {.name = "postTopic_dele", .size = {23, 23}, .paint = [](GraphicsContext& ctx) {
                // The disc keeps one point free on every side, and the cross is centred with 6.5 +
                // 10 + 6.5 = 23.
                ctx.fillPath(platform::BezierPath::oval({1, 1, 21, 21}), Color::rgb(230, 70, 60));
                IconGlyph::draw(ctx, icon::kTimes, {6.5, 6.5, 10, 10}, Color::white());
            }};
}

}  // namespace

std::vector<Picture> postPictures() {
    std::vector<Picture> out;
    out.push_back(kindTile("v3_post_topic_pic", icon::kPicture, Color::rgb(88, 170, 230)));
    out.push_back(kindTile("v3_post_topic_book", icon::kBook, palette::tint()));
    out.push_back(kindTile("v3_post_topic_diy", icon::kPencil, Color::rgb(240, 150, 40)));
    out.push_back(sourceTile("postTopic_photoAlbum", icon::kPicture));
    out.push_back(sourceTile("postTopic_carmera", icon::kCamera));
    out.push_back(deleteMark());
    const Rect bar{4, 5, 22, 20};
    out.push_back(IconGlyph::picture("v3_circle_picture", {30, 30}, icon::kPicture, bar, palette::iconGrey()));
    out.push_back(IconGlyph::picture("v3_circle_camera", {30, 30}, icon::kCamera, bar, palette::iconGrey()));
    out.push_back(IconGlyph::picture("v3_circle_book", {30, 30}, icon::kBook, bar, palette::iconGrey()));
    // Both states share this box and glyph, so switching between them changes the colour and moves
    // nothing.
    const Rect add{2, 2, 21, 21};
    out.push_back(IconGlyph::picture("v3_circle_add_nor", {25, 25}, icon::kPlusCircle, add, palette::iconGrey()));
    out.push_back(IconGlyph::picture("v3_circle_add_sel", {25, 25}, icon::kPlusCircle, add, palette::tint()));
    return out;
}

}  // namespace imagegen
