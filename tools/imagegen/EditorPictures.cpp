/*
 * Builds the picture set for an image editor: filter previews, round buttons, painting tools, bar
 * glyphs and a stamp. Small factory functions each return a Picture holding a name, a size and a
 * paint callback, and editorPictures collects them in a fixed order. Drawing happens only when a
 * callback runs, so the callbacks capture their parameters by value. The filter previews differ
 * from the rest in painting a common scene into a second context first, then drawing its filtered
 * image.
 */
#include <utility>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageFilter.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;

// The thumbnails' scene (60 × 60): a sky in bands, a sun, two hills and a house.
void scene(GraphicsContext& ctx) {
    const Color sky[] = {Color::rgb(70, 130, 215), Color::rgb(110, 165, 230), Color::rgb(160, 200, 240)};
    // The bands start at y 0, 14 and 28; the last is 32 high instead of 14, so the sky reaches y
    // 60 and leaves no unpainted pixels behind the hills.
    for (int i = 0; i < 3; ++i) ctx.fillRect({0, i * 14.0, 60, i == 2 ? 32.0 : 14.0}, sky[i]);
    ctx.fillPath(BezierPath::oval({38, 8, 14, 14}), Color::rgb(255, 205, 60));
    // Both hills are ovals running past the canvas edges, so only their upper curves show. Later
    // fills cover earlier ones, which is why the nearer hill and the house come after this one.
    ctx.fillPath(BezierPath::oval({-20, 30, 60, 50}), Color::rgb(80, 160, 80));
    ctx.fillPath(BezierPath::oval({20, 34, 60, 46}), Color::rgb(50, 125, 60));
    ctx.fillRect({12, 34, 14, 12}, Color::rgb(235, 225, 205));
    BezierPath roof;
    // The roof overhangs the 14-point wall by 2 on both sides, and its base at y 35 overlaps the
    // wall's top at 34, so no seam shows between them.
    roof.moveTo({10, 35});
    roof.lineTo({19, 27});
    roof.lineTo({28, 35});
    roof.close();
    ctx.fillPath(roof, Color::rgb(200, 70, 50));
    ctx.fillRect({17, 39, 4, 7}, Color::rgb(110, 70, 40));
}

// The scene through a filter at the panel's start value, in a 60-point picture.
Picture thumbnail(const std::string& name, const std::string& filterName, const char* key, double value) {
    // The mask filter's result carries transparency, so its picture is not marked opaque. The
    // filter name is copied into the callback, but the key is captured as a bare pointer and must
    // outlive the picture; the string literals passed below do.
    return {.name = name, .size = {60, 60}, .opaque = filterName != "CIMaskToAlpha",
            .paint = [filterName, key, value](GraphicsContext& ctx) {
                // A filter needs a finished image as input, so the scene is painted off screen
                // first. Using the target's scale gives the preview as many pixels as the picture
                // it is drawn into.
                GraphicsContext plain({60, 60}, true, ctx.scale());
                scene(plain);
                platform::ImageFilter filter(filterName);
                filter.setInputImage(plain.image());
                // A null key means the filter has no parameter to set, and the value is then
                // ignored.
                if (key) filter.setValue(value, key);
                ctx.drawImage(filter.outputImage(), {0, 0, 60, 60});
            }};
}

// A white glyph on a dark disc, for the buttons over the picture (44 × 44).
Picture roundButton(const std::string& name, char32_t code) {
    return {.name = name, .size = {44, 44}, .paint = [code](GraphicsContext& ctx) {
                // Disc and glyph share the centre (22, 22); the 6-point margin leaves the 44-point
                // picture larger than the visible disc.
                ctx.fillPath(BezierPath::oval({6, 6, 32, 32}), Color{0, 0, 0, 0.5});
                IconGlyph::draw(ctx, code, {13, 13, 18, 18}, Color::white());
            }};
}

// A painting tool (100 × 44): its glyph, grey, or white on an orange pill when selected.
Picture tool(const std::string& name, char32_t code, bool selected) {
    return {.name = name, .size = {100, 44}, .paint = [code, selected](GraphicsContext& ctx) {
                // The radius is half the pill's height of 32, giving fully round ends. The glyph
                // box is the same in both states, so swapping the pictures does not move the tool.
                if (selected) ctx.fillPath(BezierPath::roundedRect({20, 6, 60, 32}, 16), Color::rgb(225, 121, 0));
                IconGlyph::draw(ctx, code, {40, 12, 20, 20}, selected ? Color::white() : Color::rgb(170, 170, 170));
            }};
}

// A white glyph alone (for the bars), `side` points square.
Picture barGlyph(const std::string& name, char32_t code, double side) {
    return {.name = name, .size = {side, side}, .paint = [code, side](GraphicsContext& ctx) {
                // Margins scale with the side: 30 gives a 21-point glyph box inset by 4.5.
                IconGlyph::draw(ctx, code, {side * 0.15, side * 0.15, side * 0.7, side * 0.7}, Color::white());
            }};
}

// An editor tool button (40 × 40): its glyph, light grey, or orange when highlighted.
Picture editorTool(const std::string& name, char32_t code, bool highlighted) {
    return {.name = name, .size = {40, 40}, .paint = [code, highlighted](GraphicsContext& ctx) {
                IconGlyph::draw(ctx, code, {9, 9, 22, 22}, highlighted ? Color::rgb(225, 121, 0) : Color::rgb(206, 206, 206));
            }};
}

// The mark stamped into shared pages (60 × 20): a translucent dark pill with a white brush and
// three white dots.
Picture watermark() {
    return {.name = "diy_stamp_watermark", .size = {60, 20}, .paint = [](GraphicsContext& ctx) {
                // A radius of half the height rounds the ends completely.
                ctx.fillPath(BezierPath::roundedRect({0, 0, 60, 20}, 10), Color{0, 0, 0, 0.45});
                IconGlyph::draw(ctx, icon::kPaintBrush, {6, 3, 14, 14}, Color::white());
                // The dots start at x 26, 35 and 44, so the last ends at 48, inside the pill's
                // rounded right end.
                for (int i = 0; i < 3; ++i)
                    ctx.fillPath(BezierPath::oval({26.0 + i * 9, 8, 4, 4}), Color::rgb(225, 121, 0));
            }};
}

}  // namespace

// The names identify the pictures, and a two-state control gets two entries whose names differ
// only by a suffix such as "_selected" or "_highlighted".
std::vector<Picture> editorPictures() {
    std::vector<Picture> out;
    out.push_back(thumbnail("filter_none", "None", nullptr, 0));
    // The parameter names are Core Image input keys; each must belong to the filter named beside
    // it.
    out.push_back(thumbnail("filter_sepia", "CISepiaTone", "inputIntensity", 0.4));
    out.push_back(thumbnail("filter_monochrome", "CIColorMonochrome", "inputIntensity", 0.37));
    out.push_back(thumbnail("filter_gamma", "CIGammaAdjust", "inputPower", 1.3));
    out.push_back(thumbnail("filter_vibrance", "CIVibrance", "inputAmount", 0.8));
    out.push_back(thumbnail("filter_saturation", "CIColorControls", "inputSaturation", 0.85));
    out.push_back(thumbnail("filter_mask", "CIMaskToAlpha", nullptr, 0));
    out.push_back(thumbnail("filter_pixellate", "CIPixellate", "inputScale", 5));
    out.push_back(thumbnail("filter_sharpen", "CISharpenLuminance", "inputSharpness", 1));
    out.push_back(roundButton("diy_panel_cancel", icon::kTimes));
    out.push_back(roundButton("diy_panel_confirm", icon::kCheck));
    out.push_back(tool("diy_paint_pen", icon::kPencil, false));
    out.push_back(tool("diy_paint_pen_selected", icon::kPencil, true));
    out.push_back(tool("diy_paint_eraser", icon::kEraser, false));
    out.push_back(tool("diy_paint_eraser_selected", icon::kEraser, true));
    out.push_back(roundButton("diy_paint_undo", icon::kUndo));
    out.push_back(barGlyph("diy_exit_adjust", icon::kTimes, 30));
    out.push_back(barGlyph("diy_crop", icon::kCrop, 27));
    out.push_back(barGlyph("diy_rotate_90", icon::kRotateRight, 27));
    out.push_back(barGlyph("diy_rotate0", icon::kRotateRight, 30));
    out.push_back(barGlyph("diy_rotate1", icon::kUndo, 30));
    for (auto [name, code] : {std::pair{"diy_filter", icon::kMagic}, std::pair{"diy_stamp", icon::kSmile},
                              std::pair{"diy_paint", icon::kPaintBrush}}) {
        out.push_back(editorTool(name, code, false));
        // The name is a plain character pointer here, so it has to become a std::string before the
        // suffix can be added.
        out.push_back(editorTool(std::string(name) + "_highlighted", code, true));
    }
    out.push_back(watermark());
    return out;
}

}  // namespace imagegen
