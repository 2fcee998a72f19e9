// The built-in sticker packs of the DIY editor's sticker panel: each pack's icon (in the strip) and
// its stickers, single-scale PNG files in the resource folder "<icon name>.bundle"; the handles of a
// placed sticker and the panel's download-more button.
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
using platform::Point;
using platform::Rect;

// In points, and also in pixels, since stickers are written at scale 1 only.
constexpr double kStickerSize = 120;

// A round face: its colour, and the mouth's curve (positive smiles, negative frowns).
void face(GraphicsContext& ctx, double size, Color skin, double smile, bool winking) {
    // The face is laid out on a 100-unit grid and u is one unit in points: 1.2 for a 120-point
    // sticker, 0.4 for a 40-point pack icon. Line widths use u too, so both sizes keep the same
    // proportions.
    const double u = size / 100.0;
    ctx.fillPath(BezierPath::oval({6 * u, 6 * u, 88 * u, 88 * u}), skin);
    ctx.strokePath(BezierPath::oval({6 * u, 6 * u, 88 * u, 88 * u}), palette::ink(), 3 * u);
    ctx.fillPath(BezierPath::oval({31 * u, 32 * u, 10 * u, 14 * u}), palette::ink());
    // The closed eye is a line from 57 to 71, centred on 64 like the open eye it replaces.
    if (winking) {
        BezierPath wink;
        wink.moveTo({57 * u, 40 * u});
        wink.lineTo({71 * u, 40 * u});
        ctx.strokePath(wink, palette::ink(), 4 * u);
    } else {
        ctx.fillPath(BezierPath::oval({59 * u, 32 * u, 10 * u, 14 * u}), palette::ink());
    }
    BezierPath mouth;
    mouth.moveTo({30 * u, 64 * u});
    // The end point comes first, then the two control points. Y grows downwards, so a positive
    // smile pulls the middle below the corners. The curve covers three quarters of the control
    // points' offset: 18 lowers the middle by 13.5 units, and -14 raises it by 10.5.
    mouth.curveTo({70 * u, 64 * u}, {40 * u, (64 + smile) * u}, {60 * u, (64 + smile) * u});
    ctx.strokePath(mouth, palette::ink(), 4 * u);
}

// Runs from the bottom tip up the left side to the notch at (50, 26), then down the right. The
// right half mirrors the left with x replaced by 100 - x, so a point moved on one side needs its
// partner moved as well.
void heart(GraphicsContext& ctx, double size, Color colour) {
    const double u = size / 100.0;
    BezierPath path;
    path.moveTo({50 * u, 88 * u});
    path.curveTo({8 * u, 36 * u}, {26 * u, 70 * u}, {8 * u, 54 * u});
    path.curveTo({50 * u, 26 * u}, {8 * u, 8 * u}, {44 * u, 6 * u});
    path.curveTo({92 * u, 36 * u}, {56 * u, 6 * u}, {92 * u, 8 * u});
    path.curveTo({50 * u, 88 * u}, {92 * u, 54 * u}, {74 * u, 70 * u});
    path.close();
    ctx.fillPath(path, colour);
    ctx.strokePath(path, Color::white(), 3 * u);
}

// Fill and outline build the star separately, so both calls need the same centre and radii or the
// white edge leaves the shape.
void starSticker(GraphicsContext& ctx, double size, Color colour) {
    const double u = size / 100.0;
    ctx.fillPath(drawing::star({50 * u, 53 * u}, 46 * u, 19 * u), colour);
    ctx.strokePath(drawing::star({50 * u, 53 * u}, 46 * u, 19 * u), Color::white(), 3 * u);
}

// Body and tail are two fills of one colour, with no outline that would show where they meet.
void bubble(GraphicsContext& ctx, double size, Color colour) {
    const double u = size / 100.0;
    ctx.fillPath(BezierPath::roundedRect({6 * u, 14 * u, 88 * u, 56 * u}, 18 * u), colour);
    BezierPath tail;
    // The tail starts at 68, two units inside the body, which ends at 70, so no gap opens between
    // them.
    tail.moveTo({30 * u, 68 * u});
    tail.lineTo({22 * u, 90 * u});
    tail.lineTo({48 * u, 68 * u});
    tail.close();
    ctx.fillPath(tail, colour);
    for (int dot = 0; dot < 3; ++dot) {
        // The dots start at 28, 46 and 64 units, each 10 wide with gaps of 8.
        ctx.fillPath(BezierPath::oval({(28 + dot * 18) * u, 36 * u, 10 * u, 10 * u}), Color::white());
    }
}

using Painter = std::function<void(GraphicsContext&, double size)>;

// The pack must be the name of its icon, because the folder is named after it. Setting fileName
// keeps the scale suffix out, giving for example "stamp_faces.bundle/face_smile.png", and that is
// allowed for a single scale only, hence the one entry in scales.
Picture sticker(const std::string& pack, const std::string& file, Painter paint) {
    return {.name = pack + ".bundle/" + file,
            .size = {kStickerSize, kStickerSize},
            .scales = {1},
            .paint = [paint](GraphicsContext& ctx) { paint(ctx, kStickerSize); },
            .fileName = pack + ".bundle/" + file};
}

// Takes the same kind of painter as a sticker but passes it 40, so a pack's icon can reuse a
// sticker's drawing. The default scales apply here.
Picture packIcon(const std::string& name, Painter paint) {
    return {.name = name, .size = {40, 40}, .paint = [paint](GraphicsContext& ctx) { paint(ctx, 40); }};
}

// A handle of a placed sticker (24 × 24): a white glyph on a disc of its colour, ringed in white.
Picture handle(const std::string& name, char32_t code, Color colour) {
    return {.name = name, .size = {24, 24}, .paint = [code, colour](GraphicsContext& ctx) {
                ctx.fillPath(BezierPath::oval({1, 1, 22, 22}), colour);
                // The ring's outer edge meets the disc's: a stroke 1.5 wide reaches 0.75 beyond
                // its path, and 1.75 - 0.75 = 1, where the disc begins.
                ctx.strokePath(BezierPath::oval({1.75, 1.75, 20.5, 20.5}), Color::white(), 1.5);
                IconGlyph::draw(ctx, code, {6.5, 6.5, 11, 11}, Color::white());
            }};
}

}  // namespace

// The painters run after this function has returned, so they capture the colours by value;
// references to these locals would dangle.
std::vector<Picture> stampPictures() {
    const Color sun = Color::rgb(255, 204, 51), peach = Color::rgb(255, 170, 140), mint = Color::rgb(150, 220, 180);
    const Color rose = Color::rgb(240, 80, 110), sky = Color::rgb(80, 160, 240), gold = Color::rgb(250, 190, 40);
    std::vector<Picture> pictures;
    pictures.push_back(packIcon("stamp_faces", [=](GraphicsContext& c, double s) { face(c, s, sun, 18, false); }));
    pictures.push_back(sticker("stamp_faces", "face_smile.png", [=](GraphicsContext& c, double s) { face(c, s, sun, 18, false); }));
    pictures.push_back(sticker("stamp_faces", "face_wink.png", [=](GraphicsContext& c, double s) { face(c, s, peach, 14, true); }));
    pictures.push_back(sticker("stamp_faces", "face_calm.png", [=](GraphicsContext& c, double s) { face(c, s, mint, 2, false); }));
    // A negative curve turns the mouth down; the calm face's 2 above leaves it almost straight.
    pictures.push_back(sticker("stamp_faces", "face_sad.png", [=](GraphicsContext& c, double s) { face(c, s, sky, -14, false); }));
    pictures.push_back(packIcon("stamp_shapes", [=](GraphicsContext& c, double s) { heart(c, s, rose); }));
    pictures.push_back(sticker("stamp_shapes", "heart_red.png", [=](GraphicsContext& c, double s) { heart(c, s, rose); }));
    pictures.push_back(sticker("stamp_shapes", "heart_blue.png", [=](GraphicsContext& c, double s) { heart(c, s, sky); }));
    pictures.push_back(sticker("stamp_shapes", "star_gold.png", [=](GraphicsContext& c, double s) { starSticker(c, s, gold); }));
    pictures.push_back(sticker("stamp_shapes", "star_green.png", [=](GraphicsContext& c, double s) { starSticker(c, s, palette::tint()); }));
    pictures.push_back(sticker("stamp_shapes", "bubble.png", [=](GraphicsContext& c, double s) { bubble(c, s, sky); }));
    pictures.push_back(handle("diy_sticker_close", icon::kTimes, Color::rgb(230, 60, 60)));
    pictures.push_back(handle("diy_sticker_turn", icon::kRotateRight, Color::rgb(225, 121, 0)));
    // Has no disc behind it, so the white glyph needs a darker background to be seen.
    pictures.push_back({.name = "diy_stamp_download_more", .size = {30, 30}, .paint = [](GraphicsContext& ctx) {
                            IconGlyph::draw(ctx, icon::kCloudDownload, {3, 3, 24, 24}, Color::white());
                        }});
    return pictures;
}

}  // namespace imagegen
