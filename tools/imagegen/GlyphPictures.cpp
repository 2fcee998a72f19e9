#include <string>
#include <utility>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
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

// A picture that is one glyph in one colour, fitted into `box` (points) of a canvas of `size`.
// The tab icons sit in a 30 × 28 box whose lower part the tab's title overlaps: the glyph keeps to the
// top 22 points.
void addTab(std::vector<Picture>& out, int number, char32_t codepoint) {
    const Size size{30, 28};
    const Rect box{5, 2, 20, 19};
    const std::string stem = "tab" + std::to_string(number);
    out.push_back(IconGlyph::picture(stem + "_nor", size, codepoint, box, palette::iconGrey()));
    out.push_back(IconGlyph::picture(stem + "_sel", size, codepoint, box, palette::tint()));
}

// The collect button of the navigation bar (70 × 29 on the green bar): a white outlined pill with a
// heart and "收藏", or, once collected, a white pill with a green heart and "已收藏".
Picture collectButton(const std::string& name, bool collected) {
    return {.name = name, .size = {70, 29}, .paint = [collected](GraphicsContext& ctx) {
                const Rect pill{1, 1, 68, 27};
                const Color white = Color::white();
                if (collected) ctx.fillPath(platform::BezierPath::roundedRect(pill, 13.5), white);
                else ctx.strokeInsideRoundedRect(pill, 13.5, white, 1.2);
                const Color ink = collected ? palette::tint() : white;
                const std::string title = collected ? "已收藏" : "收藏";
                const platform::Font font = platform::Font::systemFontOfSize(12);
                const Size text = drawing::textSize(title, font);
                const double heart = 12, gap = 4;
                const double x = (70 - (heart + gap + text.width)) / 2;
                IconGlyph::draw(ctx, collected ? icon::kHeart : icon::kHeartOutline, {x, 9, heart, 11}, ink);
                drawing::centredText(ctx, title, font, ink, {x + heart + gap, 0, text.width + 1, 29});
            }};
}

// The application's icon on the about screen (80 × 80): an open book in white on a rounded tile of
// the tint, a little darker at the bottom.
Picture appIcon() {
    return {.name = "mine_commic_icon", .size = {80, 80}, .paint = [](GraphicsContext& ctx) {
                const Rect tile{0, 0, 80, 80};
                ctx.saveState();
                ctx.clipToRoundedRect(tile, 16);
                ctx.fillPath(platform::BezierPath::roundedRect(tile, 0), palette::tint());
                ctx.fillPath(platform::BezierPath::roundedRect({0, 56, 80, 24}, 0), palette::tintDark().withAlpha(0.35));
                ctx.restoreState();
                IconGlyph::draw(ctx, icon::kBook, {18, 18, 44, 40}, Color::white());
            }};
}

}  // namespace

std::vector<Picture> glyphPictures() {
    std::vector<Picture> out;
    // Template pictures take their view's tint when drawn; they are drawn here in the colour they
    // usually take.
    // The community's praise (not given, given) and reply marks on the topic buttons.
    out.push_back(IconGlyph::picture("circle_praise_cancel", {14, 14}, icon::kHeartOutline, {0.5, 1, 13, 12}, palette::grey()));
    out.push_back(IconGlyph::picture("vdiscuss_full_heart", {14, 14}, icon::kHeart, {0.5, 1, 13, 12}, palette::tint()));
    out.push_back(IconGlyph::picture("vdiscuss_comment_nor", {14, 14}, icon::kCommentOutline, {0.5, 1, 13, 12}, palette::grey()));
    // A circle list's title arrow (sort menu open, closed), its sort choices (not chosen, chosen)
    // and the post button of the navigation bar.
    out.push_back(IconGlyph::picture("vdiscuss_nav_nor_up", {12, 12}, icon::kAngleUp, {1, 1, 10, 10}, Color::white()));
    out.push_back(IconGlyph::picture("vdiscuss_nav_nor_down", {12, 12}, icon::kAngleDown, {1, 1, 10, 10}, Color::white()));
    out.push_back(IconGlyph::picture("vdiscuss_point_nor", {16, 16}, icon::kCircleThin, {1, 1, 14, 14}, palette::grey()));
    out.push_back(IconGlyph::picture("vdiscuss_point_sel", {16, 16}, icon::kCheckCircle, {1, 1, 14, 14}, palette::tint()));
    out.push_back(IconGlyph::picture("v3_post_topic_sel", {24, 24}, icon::kPencil, {2, 2, 20, 20}, Color::white()));
    // A reply's button that opens its action bar, closed and open.
    out.push_back(IconGlyph::picture("discuss_community_reply_nor", {28, 22}, icon::kCommentOutline, {6, 3, 16, 16}, palette::grey()));
    out.push_back(IconGlyph::picture("discuss_community_reply_sel", {28, 22}, icon::kCommentOutline, {6, 3, 16, 16}, palette::tint()));
    // A reply's action bar: make hot, reply, report and delete, white on the bar's dark ground.
    out.push_back(IconGlyph::picture("reply_add_top", {20, 20}, icon::kLongArrowUp, {2, 2, 16, 16}, Color::white()));
    out.push_back(IconGlyph::picture("reply_comment", {20, 20}, icon::kCommentOutline, {2, 2, 16, 16}, Color::white()));
    out.push_back(IconGlyph::picture("reply_report", {20, 20}, icon::kInfoCircle, {2, 2, 16, 16}, Color::white()));
    out.push_back(IconGlyph::picture("reply_delete", {20, 20}, icon::kTrash, {2, 2, 16, 16}, Color::white()));
    out.push_back(IconGlyph::picture("nav_back", {13, 22}, icon::kAngleLeft, {1, 1, 11, 20}, Color::white()));
    addTab(out, 1, icon::kBook);
    addTab(out, 2, icon::kGrid);
    addTab(out, 3, icon::kSearch);
    addTab(out, 5, icon::kUser);
    // The tab strip of a user's home page: a small icon over each title, grey, or red over the
    // chosen tab (the collected comics' hot ones, the topics of the circles).
    for (const auto& [stem, glyph] : {std::pair{"v3_hotspot", icon::kFire}, std::pair{"v3_circle", icon::kComments}}) {
        const Rect box{0, 0.5, 30, 9};
        out.push_back(IconGlyph::picture(std::string(stem) + "_nor", {30, 10}, glyph, box, palette::iconGrey()));
        out.push_back(IconGlyph::picture(std::string(stem) + "_sel", {30, 10}, glyph, box, Color::rgb(236, 72, 60)));
    }
    out.push_back(IconGlyph::picture("launch_skip_bt", {12, 12}, icon::kStepForward, {1, 1, 10, 10}, Color::white()));
    out.push_back(IconGlyph::picture("vdetail_brief_down", {11, 8}, icon::kAngleDown, {0.5, 0.5, 10, 7}, palette::grey()));
    out.push_back(IconGlyph::picture("vdetail_brief_up", {11, 8}, icon::kAngleUp, {0.5, 0.5, 10, 7}, palette::grey()));
    out.push_back(IconGlyph::picture("comicDetail_select_hl", {17, 17}, icon::kCheckCircle, {0.5, 0.5, 16, 16}, palette::tint()));
    out.push_back(IconGlyph::picture("comicDetail_select_nor", {17, 17}, icon::kCircleThin, {0.5, 0.5, 16, 16},
                        Color::rgb(200, 200, 200)));
    out.push_back(IconGlyph::picture("comicDetail_sortList_up", {14, 14}, icon::kSortAmountDesc, {0.5, 1, 13, 12}, palette::tint()));
    out.push_back(IconGlyph::picture("comicDetail_sortList_down", {14, 14}, icon::kSortAmountAsc, {0.5, 1, 13, 12}, palette::tint()));
    out.push_back(IconGlyph::picture("comicDetail_changeSource", {14, 14}, icon::kExchange, {0.5, 1, 13, 12}, palette::tint()));
    out.push_back(IconGlyph::picture("download_has_read", {14, 14}, icon::kBookmark, {4, 0, 8, 12}, palette::tint()));
    out.push_back(collectButton("comicDetail_collectBt_nor", false));
    out.push_back(collectButton("comicDetail_collectBt_hl", true));
    // A book list's shelf button: an outlined heart to collect, a filled one once collected.
    out.push_back(IconGlyph::picture("city_booklist_collect", {24, 22}, icon::kHeartOutline, {1, 1, 22, 20}, palette::tint()));
    out.push_back(IconGlyph::picture("city_booklist_cancel_collect", {24, 22}, icon::kHeart, {1, 1, 22, 20}, palette::tint()));
    out.push_back(IconGlyph::picture("mine_arrow", {8, 14}, icon::kAngleRight, {0.5, 0.5, 7, 13}, Color::rgb(190, 190, 190)));
    // The end page's way back to the book city, white on its orange button.
    out.push_back(IconGlyph::picture("read_nomore_bookcity", {18, 16}, icon::kHome, {0.5, 0.5, 17, 15}, Color::white()));
    // The find tab: the search box's magnifier and the filter button on the red bar.
    out.push_back(IconGlyph::picture("find_search", {16, 16}, icon::kSearch, {1, 1, 14, 14}, Color::rgb(150, 150, 150)));
    out.push_back(IconGlyph::picture("find_filter_open", {22, 22}, icon::kFilter, {2, 2, 18, 18}, Color::white()));
    out.push_back(appIcon());
    return out;
}

}  // namespace imagegen
