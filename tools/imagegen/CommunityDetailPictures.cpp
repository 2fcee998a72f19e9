// The topic page's panel buttons and the picture viewer's save mark.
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

// Font Awesome 4.7 codepoints that only these pictures use.
constexpr char32_t kWarning = 0xf071;  // exclamation-triangle
constexpr char32_t kDiamond = 0xf219;
constexpr char32_t kThumbTack = 0xf08d;

// A panel button (50 × 64): the glyph in white on a round badge of the colour, the caption under it.
Picture panelButton(const std::string& name, char32_t glyph, const Color& badge, const std::string& caption) {
    return {.name = name, .size = {50, 64}, .paint = [glyph, badge, caption](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::oval({5, 2, 40, 40}), badge);
                IconGlyph::draw(ctx, glyph, {15, 12, 20, 20}, Color::white());
                drawing::centredText(ctx, caption, platform::Font::systemFontOfSize(12), palette::ink(), {0, 44, 50, 20});
            }};
}

}  // namespace

std::vector<Picture> communityDetailPictures() {
    const Color red = Color::rgb(231, 55, 12);
    const Color orange = Color::rgb(255, 120, 0);
    const Color selected = palette::grey();
    return {
        panelButton("vcircle_report", kWarning, red, "举报"),
        panelButton("vcircle_ add_cream", kDiamond, palette::tint(), "加精"),
        panelButton("vcircle_ add_cream_sel", kDiamond, selected, "取消加精"),
        panelButton("vcircle_top", kThumbTack, orange, "置顶"),
        panelButton("vcircle_top_sel", kThumbTack, selected, "取消置顶"),
        panelButton("vcircle_delete", icon::kTrash, red, "删除"),
        panelButton("vcircle_delete_sel", icon::kTrash, selected, "已删除"),
        // The save button's mark, white on its orange button.
        IconGlyph::picture("circle_download", {16, 16}, icon::kDownload, {1, 1, 14, 14}, Color::white()),
        // The navigation bar's report button, white on the bar.
        IconGlyph::picture("vdiscuss_report_notice", {22, 22}, kWarning, {2, 2, 18, 18}, Color::white()),
        // The bottom bar's praise and reply marks, white on their orange buttons.
        IconGlyph::picture("circle_list_praise", {16, 16}, icon::kHeart, {1, 1, 14, 14}, Color::white()),
        IconGlyph::picture("circle_list_reply", {16, 16}, icon::kCommentOutline, {1, 1, 14, 14}, Color::white()),
        // The picture post page's save mark, white on its orange button.
        IconGlyph::picture("circle_list_save", {16, 16}, icon::kDownload, {1, 1, 14, 14}, Color::white()),
    };
}

}  // namespace imagegen
