#include <string>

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
using platform::GraphicsContext;
using platform::Rect;

// The grade stars (16 × 16, drawn as templates in the page's tint): full, half (left half filled) and
// empty (outline).
enum class StarFill { Full, Half, Empty };

Picture gradeStar(const std::string& name, StarFill fill) {
    return {.name = name, .size = {16, 16}, .paint = [fill](GraphicsContext& ctx) {
                const platform::Point centre{8, 8.6};
                if (fill == StarFill::Full) {
                    ctx.fillPath(drawing::star(centre, 7.8, 3.4), palette::tint());
                    return;
                }
                const BezierPath outline = drawing::star(centre, 7.1, 3.0);
                if (fill == StarFill::Half) {
                    ctx.saveState();
                    ctx.clipToRect({0, 0, 8, 16});
                    ctx.fillPath(outline, palette::tint());
                    ctx.restoreState();
                }
                ctx.strokePath(outline, palette::tint(), 1.2);
            }};
}

// A chapter tile's background: 20 points wide with 8-point caps either side that stay as they are
// while the middle stretches to the tile's width; 35 high like the tile.
Picture tileBackground(const std::string& name, Color fill, Color border) {
    return {.name = name, .size = {20, 35}, .paint = [fill, border](GraphicsContext& ctx) {
                const Rect r{0, 0, 20, 35};
                ctx.fillPath(BezierPath::roundedRect(r, 4), fill);
                if (!border.isClear()) ctx.strokeInsideRoundedRect(r, 4, border, 0.75);
            }};
}

// A page-control thumb: a dot of 5 points.
Picture thumb(const std::string& name, Color color) {
    return {.name = name, .size = {5, 5},
            .paint = [color](GraphicsContext& ctx) { ctx.fillPath(BezierPath::oval({0, 0, 5, 5}), color); }};
}

// A picture shown while a remote one loads: light grey with a quiet glyph in the middle.
Picture placeholder(const std::string& name, platform::Size size, char32_t codepoint, Rect glyphBox) {
    return {.name = name, .size = size, .opaque = true, .paint = [=](GraphicsContext& ctx) {
                ctx.fillRect({0, 0, size.width, size.height}, palette::placeholder());
                IconGlyph::draw(ctx, codepoint, glyphBox, palette::placeholderGlyph());
            }};
}

// A small rounded tag with one white character: the comic list's finished mark on a cover's corner
// and the hot marker after a title.
Picture letterTag(const std::string& name, platform::Size size, Color fill, const std::string& letter) {
    return {.name = name, .size = size, .paint = [=](GraphicsContext& ctx) {
                const Rect r{0, 0, size.width, size.height};
                ctx.fillPath(BezierPath::roundedRect(r, 2.5), fill);
                drawing::centredText(ctx, letter, platform::Font::boldSystemFontOfSize(9), Color::white(), r);
            }};
}

// The box of a post in the hot style: a light rounded box with a pointer on its left near the top,
// stretched from its middle (the pointer stays where it is).
Picture speechBubble(const std::string& name) {
    return {.name = name, .size = {40, 30}, .paint = [](GraphicsContext& ctx) {
                BezierPath box = BezierPath::roundedRect({6, 0.5, 33.5, 29}, 5);
                BezierPath pointer;
                pointer.moveTo({6.5, 8});
                pointer.lineTo({0.5, 12});
                pointer.lineTo({6.5, 16});
                pointer.close();
                ctx.fillPath(box, Color::rgb(246, 246, 246));
                ctx.fillPath(pointer, Color::rgb(246, 246, 246));
                ctx.strokeInsideRoundedRect({6, 0.5, 33.5, 29}, 5, palette::line(), 0.75);
            }};
}

}  // namespace

std::vector<Picture> shapePictures() {
    std::vector<Picture> out;
    out.push_back(gradeStar("circle_select_grade", StarFill::Full));
    out.push_back(gradeStar("circle_half_grade", StarFill::Half));
    out.push_back(gradeStar("circle_unselect_grade", StarFill::Empty));
    out.push_back(tileBackground("vdetail_cellbg_orange", palette::orange(), Color::clear()));
    out.push_back(tileBackground("vdetail_cellbg_white", Color::white(), palette::line()));
    out.push_back(tileBackground("vdetail_cellbg_gray", Color::rgb(232, 232, 232), Color::rgb(208, 208, 208)));
    out.push_back(tileBackground("vdetail_cellbg_red", Color::rgb(228, 70, 58), Color::clear()));  // a picked chapter
    // The banner's page dots sit on its green title strip: the current page white, the others a
    // darker shade of the strip.
    out.push_back(thumb("bookcity_ad_sel", Color::white()));
    out.push_back(thumb("bookcity_ad_nor", Color::black().withAlpha(0.25)));
    out.push_back(placeholder("place_hold_img_v", {105, 135}, icon::kBook, {32.5, 47.5, 40, 40}));
    out.push_back(placeholder("circle_ad_placeholder", {200, 100}, icon::kPicture, {82, 32, 36, 36}));
    out.push_back(letterTag("book_list_end_img", {14, 12}, palette::orange(), "完"));
    out.push_back(letterTag("book_list_hot_img", {16, 12}, Color::rgb(236, 72, 60), "热"));
    // A book-list row's cover, a special's card (714 : 346) and a special's content block (353 : 210).
    out.push_back(placeholder("place_hold_img_h", {135, 105}, icon::kBook, {47.5, 32.5, 40, 40}));
    out.push_back(placeholder("community_cover_ad", {357, 173}, icon::kPicture, {156.5, 64.5, 44, 44}));
    out.push_back(placeholder("community_cover_item", {353, 210}, icon::kPicture, {154.5, 83, 44, 44}));
    // A find-tab entry's square picture.
    out.push_back(placeholder("find_placeholder", {95, 95}, icon::kPicture, {30.5, 30.5, 34, 34}));
    // The community's comic block: its score stars and its collect area; a post's author level
    // badges (levels 0 to 9, then the circle manager's), its boutique and pin marks.
    out.push_back(gradeStar("v3_book_star_full", StarFill::Full));
    out.push_back(gradeStar("v3_book_star_half", StarFill::Half));
    out.push_back(gradeStar("v3_book_star_empty", StarFill::Empty));
    out.push_back(letterTag("v3_collect_comic", {69, 25}, palette::tint(), "+收藏"));
    out.push_back(speechBubble("v3_circle_bubble"));
    // Under a post that nobody has answered yet.
    out.push_back(placeholder("circle_safa", {150, 110}, icon::kCommentOutline, {50, 30, 50, 50}));
    out.push_back(letterTag("vcircle_collect_book", {64, 25}, palette::tint(), "+收藏"));
    for (int level = 0; level <= 9; ++level) {
        const Color fill = Color::rgb(120 + level * 12, 190 - level * 10, 230 - level * 16);
        out.push_back(letterTag("circle_user_level" + std::to_string(level), {18, 16}, fill, std::to_string(level)));
    }
    out.push_back(letterTag("vcircle_manage", {18, 16}, Color::rgb(236, 72, 60), "管"));
    out.push_back(letterTag("vcircle_title _add_cream", {45, 22}, palette::orange(), "精"));
    out.push_back(letterTag("vcircle_title _add_top", {45, 22}, palette::tint(), "顶"));
    out.push_back(letterTag("vcircle_title _add_top_right", {45, 22}, palette::tintDark(), "顶"));
    // A user's home page: the empty lists, the tab strip's marker, the collect button.
    out.push_back(placeholder("person_no_collect_comic", {300, 100}, icon::kBook, {125, 25, 50, 50}));
    out.push_back(placeholder("person_no_topic", {300, 100}, icon::kCommentOutline, {125, 25, 50, 50}));
    out.push_back(letterTag("v3_circle_neko", {40, 8}, palette::tint(), ""));
    out.push_back(letterTag("person_collect_comic", {60, 30}, palette::tint(), "+收藏"));
    out.push_back(letterTag("person_yet_collect_book", {60, 30}, Color::rgb(180, 180, 180), "已收藏"));
    return out;
}

}  // namespace imagegen
