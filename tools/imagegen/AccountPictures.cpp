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

// A round badge of `side` points: a disc of `fill` with the glyph in `ink` at its centre, taking
// `share` of the side.
Picture badge(const std::string& name, double side, Color fill, char32_t codepoint, Color ink, double share) {
    return {.name = name, .size = {side, side}, .paint = [=](GraphicsContext& ctx) {
                ctx.fillPath(platform::BezierPath::oval({0.5, 0.5, side - 1, side - 1}), fill);
                const double g = side * share;
                IconGlyph::draw(ctx, codepoint, {(side - g) / 2, (side - g) / 2, g, g}, ink);
            }};
}

}  // namespace

// The login buttons, the avatar placeholders of the mine tab, the account page and community posts,
// the mine tab's row icons, its settings button (a template, drawn white) and the picture it shares.
std::vector<Picture> accountPictures() {
    std::vector<Picture> out;
    out.push_back(badge("mine_login_qq", 78, Color::rgb(18, 183, 245), icon::kQQ, Color::white(), 0.5));
    out.push_back(badge("mine_login_sina", 78, Color::rgb(230, 22, 45), icon::kWeibo, Color::white(), 0.5));
    out.push_back(badge("mine_icon_big_nor", 80, Color::rgb(220, 220, 220), icon::kUser, Color::white(), 0.5));
    out.push_back(badge("mine_icon_big_sel", 80, palette::tintLight(), icon::kUser, palette::tint(), 0.5));
    out.push_back(badge("circle_icon_placeholder", 30, Color::rgb(220, 220, 220), icon::kUser, Color::white(), 0.5));
    out.push_back(badge("circle_avatar_placeholder", 36, Color::rgb(220, 220, 220), icon::kUser, Color::white(), 0.5));
    out.push_back(badge("mine_icon_small", 60, Color::rgb(220, 220, 220), icon::kUser, Color::white(), 0.5));
    out.push_back(IconGlyph::picture("mine_share", {22, 22}, icon::kShareAlt, {2, 2, 18, 18}, palette::tint()));
    out.push_back(IconGlyph::picture("mine_feedback", {22, 22}, icon::kCommentOutline, {2, 2, 18, 18}, palette::tint()));
    out.push_back(IconGlyph::picture("mine_about", {22, 22}, icon::kInfoCircle, {2, 2, 18, 18}, palette::tint()));
    out.push_back(IconGlyph::picture("nav_reader_set", {22, 22}, icon::kCog, {1, 1, 20, 20}, Color::white()));
    out.push_back(badge("shareToFriend", 120, palette::tint(), icon::kBook, Color::white(), 0.5));
    return out;
}

}  // namespace imagegen
